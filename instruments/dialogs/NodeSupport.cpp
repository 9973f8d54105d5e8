// Shared helpers of the editor's node kinds.
#include "instruments/dialogs/NodeSupport.h"

#include "instruments/NameList.h"
#include "instruments/ResString.h"
#include "instruments/dialogs/NodeBankSelMethod.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/NodeNameList.h"

// Supplies the editor's nodes with label texts, parsed labels and the contents of dragged nodes.
// The text helpers go through ResText, which reads a resource as UTF-8. The drag helpers test the
// node's class with dynamic_cast, so a null or unsuitable node gives a null list or -1, which
// callers use to refuse a drop.
QString ResText(int id) { return QString::fromUtf8(LoadResString(id)); }

bool ParseNumberedText(const QString& text, int& number, QString& name, int lowest, int highest)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (!first.isDigit() && !(first == QLatin1Char('*') && lowest == -1))
        return false;
    // The first equals sign ends the number, so a name may itself contain further ones.
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    long long value = 0;
    if (first == QLatin1Char('*')) {
        // Only a bare "*" stands for any.
        if (text.left(eq).trimmed() != QLatin1String("*"))
            return false;
        value = -1;
    } else {
        // The limit is tested at each digit, so a long run of digits is refused before value can
        // overflow. With highest at 127, "128=x" fails on the 8.
        for (int i = 0; i < eq && text.at(i).isDigit(); ++i) {
            value = value * 10 + text.at(i).digitValue();
            if (value > highest)
                return false;
        }
    }
    if (value < lowest || value > highest)
        return false;
    // The outputs are written only here, so a refused text leaves the caller's number and name as
    // they were.
    number = static_cast<int>(value);
    name = text.mid(eq + 1).trimmed();
    return true;
}

// The word resources must be numbered consecutively from kStrWordPatch in the order of
// ENameListKind.
QString KindWord(ENameListKind kind) { return ResText(kStrWordPatch + static_cast<int>(kind)); }

CNameList* DraggedList(const CTreeViewNode* node, ENameListKind kind)
{
    auto* listNode = dynamic_cast<const CNodeNameList*>(node);
    return listNode && listNode->Kind() == kind ? listNode->List() : nullptr;
}

int DraggedMethod(const CTreeViewNode* node)
{
    auto* methodNode = dynamic_cast<const CNodeBankSelMethod*>(node);
    return methodNode ? methodNode->Method() : -1;
}

QString MethodText(int method)
{
    static const int kIds[4] = {kStrMethodNormal, kStrMethodController0, kStrMethodController32, kStrMethodPatch100};
    return method >= 0 && method < 4 ? ResText(kIds[method]) : QString();
}

QString ListName(const CNameList* list) { return list ? QString::fromStdString(list->GetName()) : QString(); }
