/*
 * Builds the MIDI input page and ties its controls to the fields inherited from CMidiInputFields.
 * The four echo fields follow the echo mode: they are set once when the page opens and again after
 * each command from a mode button, both times by reading the Manual button itself.
 */
#include "options/MidiInputPropPage.h"

#include "platform/ui/Wnd.h"
#include "song/Seq.h"

#include <QAbstractButton>

#include <algorithm>

CMidiInputPropPage::CMidiInputPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("MIDI Input"))
{
    AddStatic(-1, QStringLiteral("Record and Echo MIDI Channels"), CRect(10, 6, 330, 22));
    for (int n = 0; n < 16; ++n) {
        const QString text = n == 0 ? QStringLiteral("&1") : QString::number(n + 1);
        // Two rows of eight. For n = 9, the box "10", column 1 and row 1 give left 64 and top 48.
        // The ids run on from kFirstChannelId, 1109 to 1124, and must stay free of other controls.
        AddCheckBox(kFirstChannelId + n, text, CRect(18 + (n % 8) * 46, 26 + (n / 8) * 22, 62 + (n % 8) * 46, 44 + (n / 8) * 22));
    }
    AddStatic(-1, QStringLiteral("Echo Mode"), CRect(10, 80, 160, 96));
    AddRadio(kNoneId, QStringLiteral("&None"), CRect(18, 100, 160, 118), true);
    AddRadio(kManualId, QStringLiteral("&Manual"), CRect(18, 120, 160, 138), false);
    AddRadio(kAutoId, QStringLiteral("&Auto"), CRect(18, 140, 160, 158), false);
    const struct { int id; const char* text; } fields[] = {
        {kPortId, "&Port:"}, {kChannelId, "&Channel:"}, {kKeyId, "&Key+:"}, {kVelocityId, "&Velocity+:"}};
    for (int i = 0; i < 4; ++i) {
        AddStatic(-1, QString::fromLatin1(fields[i].text), CRect(180, 100 + i * 26, 260, 118 + i * 26));
        AddEdit(fields[i].id, CRect(262, 98 + i * 26, 322, 120 + i * 26));
    }
    AddStatic(-1, QStringLiteral("&Local On Port:"), CRect(18, 210, 130, 228));
    AddEdit(kLocalOnId, CRect(132, 208, 192, 230));
    SetClientSize(400, 240);
    for (int n = 0; n < 16; ++n)
        BindProperty(kFirstChannelId + n, &m_channels[n]);
    // One binding serves the three mode buttons, through the first of the group.
    BindProperty(kNoneId, &m_mode);
    BindProperty(kPortId, &m_port);
    BindProperty(kChannelId, &m_channel);
    BindProperty(kKeyId, &m_key);
    BindProperty(kVelocityId, &m_velocity);
    BindProperty(kLocalOnId, &m_localOn);
}

bool CMidiInputPropPage::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    EnableEchoFields();
    return true;
}

bool CMidiInputPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    // The base goes first, and its answer is returned unchanged; the greying is only added to it.
    const bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    if (id == kNoneId || id == kManualId || id == kAutoId)
        EnableEchoFields();
    return handled;
}

// Only Manual opens the port, channel, key and velocity fields; None and Auto grey them. The
// local-on port is not in the list and stays as it is. A missing Manual button counts as off.
void CMidiInputPropPage::EnableEchoFields()
{
    auto* manual = dynamic_cast<QAbstractButton*>(GetDlgItem(this, kManualId));
    const bool on = manual && manual->isChecked();
    for (int id : {kPortId, kChannelId, kKeyId, kVelocityId})
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
}
