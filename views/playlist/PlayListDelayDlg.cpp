/*
 * Lays out the three delay choices, the seconds field and the buttons by hand, and binds the mode
 * and the seconds to their controls. The caller sets both values before the dialog runs and reads
 * them after it.
 */
#include "views/playlist/PlayListDelayDlg.h"

#include "platform/ui/Window.h"
#include "ui/UiStrings.h"

#include <QLineEdit>

namespace {
enum { kStrCaption = 16788, kStrNoDelay = 16789, kStrWaitKey = 16790, kStrWait = 16791, kStrSeconds = 16792 };
}

CPlayListDelayDlg::CPlayListDelayDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(LoadUiString(kStrCaption));
    AddRadio(kNoDelayId, LoadUiString(kStrNoDelay), CRect(12, 12, 200, 32), true);
    AddRadio(kWaitKeyId, LoadUiString(kStrWaitKey), CRect(12, 38, 200, 58), false);
    AddRadio(kWaitId, LoadUiString(kStrWait), CRect(12, 64, 80, 84), false);
    if (QLineEdit* edit = AddEdit(kSecondsId, CRect(84, 62, 150, 86)))
        edit->setObjectName(QStringLiteral("DelaySeconds"));
    AddStatic(-1, LoadUiString(kStrSeconds), CRect(156, 66, 220, 84));
    AddButton(IDOK, QStringLiteral("OK"), CRect(236, 10, 316, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(236, 40, 316, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(236, 70, 316, 94));
    SetClientSize(328, 104);
    // The binding names just the first radio; the ids run on from 1330 to 1332, beside the mode's
    // range of 0 to 2.
    BindProperty(kNoDelayId, &m_mode);
    BindProperty(kSecondsId, &m_seconds);
}
