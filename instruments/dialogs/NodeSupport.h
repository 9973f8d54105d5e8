// What the editor's node kinds share: their texts, the numbered-label parser, and the kind of a
// name list's node.
#pragma once

#include "instruments/NameListArray.h"

#include <QString>

class CNameList;
class CTreeViewNode;

QString ResText(int id);
// "number = name" with the number in [lowest, highest] ("*" for -1 when lowest is -1).
bool ParseNumberedText(const QString& text, int& number, QString& name, int lowest, int highest);

// The word of a list kind in labels and menus ("Patch", "Note", ...).
QString KindWord(ENameListKind kind);
// The name list a node shows, when it is a list node of that kind; null otherwise.
CNameList* DraggedList(const CTreeViewNode* node, ENameListKind kind);
// The bank-select method a node shows, -1 when it is no method node.
int DraggedMethod(const CTreeViewNode* node);
// The label text of a bank-select method (0..3).
QString MethodText(int method);
// A list's name, "" for none.
QString ListName(const CNameList* list);
