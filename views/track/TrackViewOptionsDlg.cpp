/*
 * Builds a dialog of four check boxes and two view lists at fixed positions and moves their values
 * to and from its public members. The check boxes travel through the bound properties, while the
 * lists are copied by hand in DoDataExchange. The caller fills the members before showing the
 * dialog and reads them after OK.
 */
#include "views/track/TrackViewOptionsDlg.h"

#include <QComboBox>
#include <QLabel>

CTrackViewOptionsDlg::CTrackViewOptionsDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Track View Options"));
    BindProperty(kVerticalRulesId, &m_verticalRules);
    BindProperty(kClipNamesId, &m_clipNames);
    BindProperty(kClipContentsId, &m_clipContents);
    BindProperty(kRightClickNowId, &m_rightClickSetsNow);
    AddCheckBox(kVerticalRulesId, tr("Display &Vertical Rules"), CRect(10, 10, 250, 30));
    AddCheckBox(kClipNamesId, tr("Display Clip &Names"), CRect(10, 34, 250, 54));
    AddCheckBox(kClipContentsId, tr("Display Clip &Contents"), CRect(10, 58, 250, 78));
    AddCheckBox(kRightClickNowId, tr("&Right Click Sets Now"), CRect(10, 82, 250, 102));
    // The row index is what gets stored, so this order must match the kView enum: Piano Roll is
    // row 4 and kViewPianoRoll is 4.
    const QStringList views = {tr("--Nothing--"), tr("Audio View"), tr("Event List"), tr("Lyrics View"),
                               tr("Piano Roll"), tr("Staff View"), tr("Panelcraft"), tr("Clip Properties")};
    m_midi = AddCombo(kMidiViewId, CRect(10, 132, 250, 154), false);
    AddStatic(0, tr("Double-click of &MIDI clips open:"), CRect(10, 112, 250, 130))->setBuddy(m_midi);
    m_audio = AddCombo(kAudioViewId, CRect(10, 182, 250, 204), false);
    AddStatic(0, tr("Double-click of &Audio clips open:"), CRect(10, 162, 250, 180))->setBuddy(m_audio);
    m_midi->addItems(views);
    m_audio->addItems(views);
    AddButton(IDOK, tr("OK"), CRect(265, 10, 340, 34), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(265, 40, 340, 64));
    AddButton(ID_HELP, tr("Help"), CRect(265, 70, 340, 94));
    SetClientSize(350, 214);
}

void CTrackViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // After a failed exchange the view members keep their earlier values.
    if (pDX->m_bFailed)
        return;
    if (pDX->m_bSaveAndValidate) {
        m_audioView = m_audio->currentIndex();
        m_midiView = m_midi->currentIndex();
    } else {
        // Index 7 is the last valid one; 8 or a negative value shows an empty choice.
        m_audio->setCurrentIndex(m_audioView >= 0 && m_audioView < kViewCount ? m_audioView : -1);
        m_midi->setCurrentIndex(m_midiView >= 0 && m_midiView < kViewCount ? m_midiView : -1);
    }
}
