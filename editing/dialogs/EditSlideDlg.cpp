/*
 * Lays out the slide options dialog in its constructor and binds its controls to the caller's
 * CCmdSlideProps, so that object must outlive the dialog.
 */
#include "editing/dialogs/EditSlideDlg.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QLineEdit>

CEditSlideDlg::CEditSlideDlg(CCmdSlideProps& props, bool hasEvents, bool hasMarkers, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_hasEvents(hasEvents), m_hasMarkers(hasMarkers)
{
    setWindowTitle(tr("Slide"));
    AddStatic(0, tr("&By:"), CRect(10, 12, 40, 30))->setBuddy(AddEdit(kAmountId, CRect(44, 10, 124, 30)));
    AddRadio(kMeasuresId, tr("&Measures"), CRect(10, 40, 100, 60), true);
    AddRadio(kTicksId, tr("&Ticks"), CRect(10, 62, 100, 82), false);
    AddRadio(kSecondsId, tr("&Seconds"), CRect(10, 84, 100, 104), false);
    AddRadio(kFramesId, tr("&Frames"), CRect(10, 106, 100, 126), false);
    AddCheckBox(kEventsId, tr("&Events in Tracks"), CRect(110, 40, 250, 60));
    AddCheckBox(kMarkersId, tr("Mar&kers"), CRect(110, 62, 250, 82));
    AddButton(IDOK, tr("OK"), CRect(260, 10, 335, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(260, 39, 335, 62));
    AddButton(ID_HELP, tr("Help"), CRect(260, 68, 335, 91));
    SetClientSize(345, 136);
    BindProperty(kAmountId, &props.m_amount);
    // One binding serves the four unit radios: it names Measures, the one added with true, and the
    // other three have no binding of their own.
    BindProperty(kMeasuresId, &props.m_units);
    BindProperty(kEventsId, &props.m_events);
    BindProperty(kMarkersId, &props.m_markers);
}

bool CEditSlideDlg::OnInitDialog()
{
    // Both flags only enable or disable a box, and neither props.m_events nor props.m_markers is
    // cleared here. A caller that passes false must still expect the option to be set.
    if (QWidget* events = GetDlgItem(this, kEventsId))
        events->setEnabled(m_hasEvents);
    if (QWidget* markers = GetDlgItem(this, kMarkersId))
        markers->setEnabled(m_hasMarkers);
    return CGenDialog::OnInitDialog();
}
