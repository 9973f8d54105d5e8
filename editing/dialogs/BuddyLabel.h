// A label whose "&" letter moves the focus to the control it names, as dialog labels do.
#pragma once

#include "platform/ui/Rect.h"

class CDialog;
class QLabel;
class QString;
class QWidget;

QLabel* AddBuddyLabel(CDialog* dialog, const QString& text, const CRect& r, QWidget* buddy);
