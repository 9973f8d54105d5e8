/*
 * Offers four ways of cutting clips and edits the caller's options through bound properties.
 * OnInitDialog first replaces a marker choice that cannot be used, then lets the base class set up
 * the controls. From then on the checked radio button decides which edit fields are enabled, and
 * OnCommand works that out again after a click on any of the four.
 */
#include "editing/dialogs/SplitClipsDlg.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"

namespace {

bool IsChecked(QWidget* dlg, int id)
{
    // The cast gives null for a control that is missing or is not a button, and both count as
    // unchecked.
    auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(dlg, id));
    return button && button->isChecked();
}

} // namespace

CSplitClipsDlg::CSplitClipsDlg(CCmdSplitClips::Props& options, bool hasMarkers, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_options(options), m_hasMarkers(hasMarkers)
{
    setWindowTitle(QStringLiteral("Split Clips"));
    // The radio buttons first: a group runs over consecutive buttons only.
    AddRadio(kAtTimeId, QStringLiteral("Split At &Time:"), CRect(10, 10, 200, 30), true);
    AddRadio(kRepeatedlyId, QStringLiteral("Split &Repeatedly"), CRect(10, 40, 200, 60), false);
    AddRadio(kMarkersId, QStringLiteral("Split Repeatedly at Each &Marker Time"), CRect(10, 124, 330, 144), false);
    AddRadio(kSilentId, QStringLiteral("Split Repeatedly when Silent at &Least"), CRect(10, 152, 280, 172), false);
    AddEdit(kTimeId, CRect(210, 8, 320, 30));
    QWidget* start = AddEdit(kStartMeasureId, CRect(210, 64, 320, 86));
    AddBuddyLabel(this, QStringLiteral("&Starting at Measure:"), CRect(30, 66, 200, 84), start);
    QWidget* every = AddEdit(kEveryId, CRect(210, 92, 320, 114));
    AddBuddyLabel(this, QStringLiteral("&And Again Every:"), CRect(30, 94, 200, 112), every);
    AddStatic(-1, QStringLiteral("measures"), CRect(326, 94, 400, 112));
    AddEdit(kSilenceId, CRect(284, 150, 330, 172));
    AddStatic(-1, QStringLiteral("measures"), CRect(336, 152, 400, 170));
    AddButton(IDOK, QStringLiteral("OK"), CRect(410, 8, 490, 32), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(410, 38, 490, 62));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(410, 68, 490, 92));
    SetClientSize(500, 182);
    // The kind is bound to the group's first button only; the other three have no binding of their
    // own.
    BindProperty(kAtTimeId, &m_options.kind);
    BindProperty(kTimeId, &m_options.time);
    BindProperty(kStartMeasureId, &m_options.startMeasure);
    BindProperty(kEveryId, &m_options.everyMeasures);
    BindProperty(kSilenceId, &m_options.silenceMeasures);
}

bool CSplitClipsDlg::OnInitDialog()
{
    // Without markers a stored marker choice would select a button that is disabled below. It is
    // replaced before the base class sets up the controls, so they start from the new kind.
    // SetValue changes the caller's options directly.
    if (!m_hasMarkers && m_options.kind.GetValue() == CCmdSplitClips::splitAtMarkers)
        m_options.kind.SetValue(CCmdSplitClips::splitAtTime);
    CGenDialog::OnInitDialog();
    if (!m_hasMarkers)
        if (QWidget* markers = GetDlgItem(this, kMarkersId))
            markers->setEnabled(false);
    // Comes after the base call because it reads the checked state of the buttons.
    EnableFields();
    return true;
}

void CSplitClipsDlg::EnableFields()
{
    // Each edit field is paired with the radio button that enables it. Both measure fields hang on
    // the same button, and the marker kind has no field, so choosing it disables all four.
    const std::pair<int, int> fields[] = {{kTimeId, kAtTimeId},
                                          {kStartMeasureId, kRepeatedlyId},
                                          {kEveryId, kRepeatedlyId},
                                          {kSilenceId, kSilentId}};
    for (const auto& [field, kind] : fields)
        if (QWidget* edit = GetDlgItem(this, field))
            edit->setEnabled(IsChecked(this, kind));
}

bool CSplitClipsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // The base class handles the click first; the fields are then set from the buttons themselves,
    // not from m_options.kind.
    bool handled = CGenDialog::OnCommand(id, code, ctrl);
    if (id == kAtTimeId || id == kRepeatedlyId || id == kMarkersId || id == kSilentId)
        EnableFields();
    return handled;
}
