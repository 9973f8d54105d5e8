// Dialog look helpers.
#include "ui/DialogLook.h"

#include "platform/ui/Controls.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"

#include <QBrush>
#include <QPalette>
#include <QWidget>

namespace {
// Gives a dialog its header bars and background. ApplyDialogLook walks neighbouring child windows,
// merges a left-aligned text with its etched line and marks the text with kHeaderBarId, the mark
// by which CtlColorDialogLook knows what to colour. The bars take their background from one brush,
// made on first use and replaced by UpdateHeaderBrush.
QBrush& HeaderBrush()
{
    static QBrush brush(ToQColor(GetSysColor(COLOR_BTNTEXT)));
    return brush;
}
}  // namespace

// Palettes already set on controls hold their own copy of the brush, so a bar shows the new colour
// once CtlColorDialogLook runs on it again.
void UpdateHeaderBrush()
{
    HeaderBrush() = QBrush(ToQColor(GetSysColor(COLOR_BTNTEXT)));
}

void ApplyDialogLook(QWidget* dialog)
{
    const QList<QWidget*> kids = ChildWindows(dialog);
    for (qsizetype i = 0; i + 1 < kids.size(); ++i) {
        QWidget* w = kids[i];
        QWidget* n = kids[i + 1];
        if (GetWindowClassName(w) != QLatin1String("STATIC") || GetWindowClassName(n) != QLatin1String("STATIC"))
            continue;
        const int sw = GetStaticStyle(w) & 0x1F, sn = GetStaticStyle(n) & 0x1F;
        // The pair may come in either order; two texts or two lines leave one pointer null and are
        // skipped.
        QWidget* text = sw == SS_LEFT ? w : sn == SS_LEFT ? n : nullptr;
        QWidget* line = sw == SS_ETCHEDHORZ ? w : sn == SS_ETCHEDHORZ ? n : nullptr;
        if (!text || !line)
            continue;
        const QRect t = text->geometry(), e = line->geometry();
        // The text is stretched to the line's right end: text left 10, line left 60 and width 100
        // give a width of 150.
        text->setGeometry(t.left(), t.top(), e.left() + e.width() - t.left(), t.height());
        SetDlgCtrlID(text, kHeaderBarId);
        text->setFont(CInterfaceFont::Bold());
        line->hide();
        CtlColorDialogLook(text);
        // Steps over the partner too, so it cannot pair again with the control after it.
        ++i;
    }
    UpdateHeaderBrush();
}

bool CtlColorDialogLook(QWidget* control)
{
    if (!control || GetWindowClassName(control) != QLatin1String("STATIC") || GetDlgCtrlID(control) != kHeaderBarId)
        return false;
    QPalette pal = control->palette();
    pal.setColor(QPalette::WindowText, ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    pal.setBrush(QPalette::Window, HeaderBrush());
    control->setPalette(pal);
    control->setAutoFillBackground(true);
    return true;
}

bool EraseDialogBackground(CDC& dc, QWidget* window)
{
    const CRect c(0, 0, window->width(), window->height());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A window lower than 10 rows is all band, and the solid part above it is empty.
    const int band = std::min(10, c.Height());
    dc.FillSolidRect(CRect(c.left, c.top, c.right, c.bottom - band), face);
    FillGradientVertical(dc, CRect(c.left, c.bottom - band, c.right, c.bottom), face, GetSysColor(COLOR_BTNSHADOW), face);
    return true;
}
