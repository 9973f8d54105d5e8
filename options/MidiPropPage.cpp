/*
 * Builds the program-wide MIDI page and binds its controls to the fields inherited from
 * CMidiFields. The buffer count and the echo box belong to system-exclusive recording, so they are
 * open only while its box is ticked; this is settled when the page opens and again on each click
 * on that box.
 */
#include "options/MidiPropPage.h"

#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QLabel>

CMidiPropPage::CMidiPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("MIDI"))
{
    AddStatic(-1, QStringLiteral("Record"), CRect(10, 6, 200, 22));
    const struct { int id; const char* text; } kinds[] = {
        {kNotesId, "&Notes"}, {kKeyAftId, "&Key Aftertouch"}, {kControllerId, "&Controller"},
        {kPatchId, "&Patch Changes"}, {kChanAftId, "Channel &Aftertouch"}, {kWheelId, "Pitch &Wheel"}};
    // Rows are 20 apart: the first starts at 26, the sixth at 126, and the system-exclusive box
    // below goes on at 146. A seventh kind would need that box and what follows it moved down.
    for (int i = 0; i < 6; ++i)
        AddCheckBox(kinds[i].id, QString::fromLatin1(kinds[i].text), CRect(18, 26 + i * 20, 200, 44 + i * 20));
    AddCheckBox(kSysxId, QStringLiteral("System E&xclusive"), CRect(18, 146, 200, 164));
    AddStatic(-1, QStringLiteral("&Buffers:"), CRect(36, 170, 100, 188));
    AddEdit(kBuffersId, CRect(102, 168, 162, 190));
    AddCheckBox(kEchoSysxId, QStringLiteral("&Echo System Exclusive"), CRect(36, 196, 220, 214));
    AddStatic(-1, QStringLiteral("Playback"), CRect(230, 6, 440, 22));
    AddStatic(-1, QStringLiteral("Prepare &Using"), CRect(238, 28, 330, 46));
    AddEdit(kPumpMsecId, CRect(332, 26, 392, 48));
    AddStatic(-1, QStringLiteral("Millisecond Buffers"), CRect(238, 52, 440, 70));
    AddStatic(-1, QStringLiteral("(If too small, playback may stop unexpectedly.)"), CRect(238, 74, 440, 110))
        ->setWordWrap(true);
    SetClientSize(450, 224);
    BindProperty(kNotesId, &m_notes);
    BindProperty(kKeyAftId, &m_keyAft);
    BindProperty(kControllerId, &m_controller);
    BindProperty(kPatchId, &m_patch);
    BindProperty(kChanAftId, &m_chanAft);
    BindProperty(kWheelId, &m_wheel);
    BindProperty(kSysxId, &m_sysx);
    BindProperty(kBuffersId, &m_buffers);
    BindProperty(kEchoSysxId, &m_echoSysx);
    BindProperty(kPumpMsecId, &m_pumpMsec);
}

bool CMidiPropPage::OnInitDialog()
{
    // Must run before the greying, which reads the box as the base has set it up.
    CGenPropertyPage::OnInitDialog();
    EnableSysxFields();
    return true;
}

bool CMidiPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    const bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    // The base has already handled the click, so the box is read in its new state.
    if (id == kSysxId && code == BN_CLICKED)
        EnableSysxFields();
    return handled;
}

// Reads the box and not m_sysx, so a click counts before it is stored. Greying leaves the buffer
// count and echo tick as they were, and they are there again when the box is ticked.
void CMidiPropPage::EnableSysxFields()
{
    auto* sysx = dynamic_cast<QAbstractButton*>(GetDlgItem(this, kSysxId));
    const bool on = sysx && sysx->isChecked();
    for (int id : {kBuffersId, kEchoSysxId})
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
}
