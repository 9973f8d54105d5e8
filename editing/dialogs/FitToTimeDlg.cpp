/*
 * Lets the user type a new end for the selected range and choose what is changed to reach it. The
 * time format sits in three places: g_format carries it from one dialog to the next, m_format
 * holds it for this one, and the global DisplayTimeMBT applies it to the time display. SetFormat
 * changes the last two together. The destructor stores m_format for the next dialog and puts back
 * the DisplayTimeMBT saved at construction, so the change lasts no longer than the dialog.
 */
#include "editing/dialogs/FitToTimeDlg.h"

#include "editing/Selection.h"
#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Window.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "ui/ActiveSong.h"
#include "props/DisplayOptions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace {

// SMPTE when the program starts.
int g_format = 1;

} // namespace

int CFitToTimeDlg::GetRememberedFormat()
{
    return g_format;
}

CFitToTimeDlg::CFitToTimeDlg(CSelection* selection, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_selection(selection), m_format(g_format), m_savedDisplay(DisplayTimeMBT)
{
    setWindowTitle(tr("Fit to Time"));
    AddStatic(0, tr("From:"), CRect(10, 12, 70, 30));
    AddStatic(kFromTextId, QString(), CRect(74, 12, 204, 30));
    AddStatic(0, tr("Thru:"), CRect(10, 36, 70, 54));
    AddStatic(kThruTextId, QString(), CRect(74, 36, 204, 54));
    AddBuddyLabel(this, tr("&New Thru:"), CRect(10, 66, 70, 84), AddEdit(kNewThruId, CRect(74, 64, 204, 84)));
    AddRadio(kTempoMapId, tr("Te&mpo Map"), CRect(10, 96, 140, 116), true);
    AddRadio(kEventTimesId, tr("&Event Times"), CRect(10, 118, 140, 138), false);
    AddCheckBox(kStretchAudioId, tr("&Stretch Audio"), CRect(10, 140, 140, 160));
    AddButton(IDOK, tr("OK"), CRect(220, 10, 295, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(220, 39, 295, 62));
    AddButton(ID_HELP, tr("Help"), CRect(220, 68, 295, 91));
    AddButton(kFormatId, tr("F&ormat"), CRect(220, 97, 295, 120));
    SetClientSize(305, 168);
    BindProperty(kNewThruId, &m_newThru);
    // The pair of radios is one property, bound through the id of its first button; kEventTimesId
    // needs no binding.
    BindProperty(kTempoMapId, &m_fit);
    BindProperty(kStretchAudioId, &m_stretchAudio);
}

CFitToTimeDlg::~CFitToTimeDlg()
{
    // The next dialog opens in this one's format; the program's own comes back.
    g_format = m_format;
    DisplayTimeMBT = m_savedDisplay;
}

void CFitToTimeDlg::SetFormat(int format)
{
    m_format = format;
    DisplayTimeMBT = format == 1 ? 0 : 1;
}

bool CFitToTimeDlg::OnInitDialog()
{
    // Set before the base class runs, so that a time it formats while filling the controls is
    // already in this dialog's format.
    SetFormat(m_format);
    const bool result = CGenDialog::OnInitDialog();
    if (QWidget* stretch = GetDlgItem(this, kStretchAudioId))
        stretch->hide();
    ShowRange();
    return result;
}

void CFitToTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    // The base exchange runs first, so the zero below wins over whatever the hidden box held.
    CGenDialog::DoDataExchange(pDX);
    // No audio engine here stretches audio.
    m_stretchAudio.m_value = 0;
}

void CFitToTimeDlg::ShowRange()
{
    CSeq* song = m_selection ? m_selection->GetSong() : nullptr;
    // Without a song there is nothing to convert ticks with, and both labels stay empty.
    if (!song)
        return;
    auto text = [&](int tick) {
        return QString::fromStdString(m_format == 1 ? song->GetTempoMap()->FormatSmpte(tick)
                                                    : song->GetMeterKeyMap()->FormatMBT(tick, false));
    };
    if (auto* from = dynamic_cast<QLabel*>(GetDlgItem(this, kFromTextId)))
        from->setText(text(m_selection->GetFrom()));
    if (auto* thru = dynamic_cast<QLabel*>(GetDlgItem(this, kThruTextId)))
        thru->setText(text(m_selection->GetThru()));
}

// Switches the format on a Format click. If the typed time cannot be read, the click counts as
// handled and the format stays as it was.
bool CFitToTimeDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id != kFormatId || code != BN_CLICKED)
        return CGenDialog::OnCommand(id, code, ctrl);
    // The new thru is read in the old format and shown again in the new one.
    if (!UpdateData(true))
        return true;
    SetFormat(m_format == 1 ? 0 : 1);
    // The fit follows the new format and replaces the user's choice: going from 1 to 0 selects
    // fitEventTimes. It must stand between the two UpdateData calls, or the old radio state would
    // overwrite it.
    m_fit.SetValue(m_format == 1 ? fitTempoMap : fitEventTimes);
    UpdateData(false);
    ShowRange();
    if (QWidget* edit = GetDlgItem(this, kNewThruId))
        edit->setFocus();
    return true;
}
