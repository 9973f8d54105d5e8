/*
 * Builds the MIDI output page, binds its controls to the fields inherited from CMidiOutFields and
 * greys the sync settings that have no effect at the moment. The greying depends on two boxes,
 * clock and song position, and is worked out afresh when the page opens and after a click on
 * either of them.
 */
#include "options/MidiOutPropPage.h"

#include "platform/ui/Wnd.h"

#include <QAbstractButton>

namespace {

// A control that is absent or is not a button counts as unchecked.
bool IsChecked(QWidget* page, int id)
{
    auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(page, id));
    return button && button->isChecked();
}

void Enable(QWidget* page, int id, bool on)
{
    if (QWidget* w = GetDlgItem(page, id))
        w->setEnabled(on);
}

}  // namespace

CMidiOutPropPage::CMidiOutPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("MIDI Out"))
{
    AddStatic(-1, QStringLiteral("Send MIDI Sync"), CRect(10, 6, 420, 22));
    AddCheckBox(kSendClockId, QStringLiteral("&Transmit MIDI Start/Continue/Stop/Clock"), CRect(18, 26, 420, 44));
    // The indent shows what depends on what: 36 for settings under the clock box, 54 for the
    // delay, which also needs the song position box.
    AddCheckBox(kStartNeverContinueId, QStringLiteral("&Use Start, Never Continue"), CRect(36, 46, 420, 64));
    AddCheckBox(kSendSppId, QStringLiteral("Transmit MIDI &Song Position Pointer (SPP)"), CRect(36, 66, 420, 84));
    AddStatic(-1, QStringLiteral("&Locate Delay for SPP Recipient:"), CRect(54, 90, 260, 108));
    AddEdit(kLocateDelayId, CRect(262, 88, 332, 110));
    AddStatic(-1, QStringLiteral("MIDI &Output Port:"), CRect(36, 116, 260, 134));
    AddEdit(kSyncPortId, CRect(262, 114, 332, 136));
    AddStatic(-1, QStringLiteral("MIDI Machine Control (MMC)"), CRect(10, 146, 420, 162));
    AddCheckBox(kSendMmcId, QStringLiteral("Transmit &MMC"), CRect(18, 166, 200, 184));
    AddStatic(-1, QStringLiteral("Timecode Master's Unit &ID:"), CRect(36, 190, 260, 208));
    AddEdit(kMmcUnitId, CRect(262, 188, 332, 210));
    AddStatic(-1, QStringLiteral("Other Options"), CRect(10, 220, 420, 236));
    AddCheckBox(kZeroControllersId, QStringLiteral("&Zero Controllers When Play Stops"), CRect(18, 240, 420, 258));
    AddCheckBox(kSearchbackId, QStringLiteral("&Patch/Controller Searchback Before Play Starts"), CRect(18, 260, 420, 278));
    SetClientSize(430, 288);
    BindProperty(kSendClockId, &m_sendClock);
    BindProperty(kStartNeverContinueId, &m_startNeverContinue);
    BindProperty(kSendSppId, &m_sendSpp);
    BindProperty(kLocateDelayId, &m_locateDelay);
    BindProperty(kSyncPortId, &m_syncPort);
    BindProperty(kSendMmcId, &m_sendMmc);
    BindProperty(kMmcUnitId, &m_mmcUnit);
    BindProperty(kZeroControllersId, &m_zeroControllers);
    BindProperty(kSearchbackId, &m_searchback);
}

bool CMidiOutPropPage::OnInitDialog()
{
    // The base comes first, so that the boxes are set up before their state is read.
    CGenPropertyPage::OnInitDialog();
    EnableSyncFields();
    return true;
}

bool CMidiOutPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    const bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    // Only these two boxes decide the greying, so clicks elsewhere need no new look.
    if ((id == kSendClockId || id == kSendSppId) && code == BN_CLICKED)
        EnableSyncFields();
    return handled;
}

void CMidiOutPropPage::EnableSyncFields()
{
    // Read from the boxes, so the rule follows clicks not yet stored.
    const bool clock = IsChecked(this, kSendClockId);
    // A greyed box keeps its tick, so song position can be checked while the clock is off. Turning
    // the clock on again then brings the delay field back with it.
    const bool spp = IsChecked(this, kSendSppId);
    Enable(this, kStartNeverContinueId, clock);
    Enable(this, kSendSppId, clock);
    Enable(this, kSyncPortId, clock);
    // Needs both boxes. With the clock on and song position off, the other three controls are open
    // and the delay is grey; with the clock off all four are grey.
    Enable(this, kLocateDelayId, clock && spp);
}
