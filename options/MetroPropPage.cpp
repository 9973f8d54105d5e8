/*
 * Builds the metronome page in its constructor: first the controls at fixed places in two columns,
 * then one binding from each setting to a field inherited from CMetroFields. The page has no
 * command handling of its own, so no control here greys another. A new setting needs a control, an
 * id and a binding to take part.
 */
#include "options/MetroPropPage.h"

#include <algorithm>

CMetroPropPage::CMetroPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("Metronome"))
{
    AddStatic(-1, QStringLiteral("General"), CRect(10, 6, 200, 22));
    AddCheckBox(kPlaybackId, QStringLiteral("&Playback"), CRect(18, 26, 200, 44));
    AddCheckBox(kRecordingId, QStringLiteral("&Recording"), CRect(18, 46, 200, 64));
    AddCheckBox(kAccentId, QStringLiteral("&Accent First Beat"), CRect(18, 66, 200, 84));
    AddStatic(-1, QStringLiteral("Count-&in:"), CRect(18, 92, 90, 110));
    AddEdit(kCountInId, CRect(92, 90, 150, 112));
    // The two radio buttons are one choice: true marks the first of the group, false the one that
    // follows it.
    AddRadio(kMeasuresId, QStringLiteral("&Measures"), CRect(18, 118, 110, 136), true);
    AddRadio(kBeatsId, QStringLiteral("&Beats"), CRect(112, 118, 200, 136), false);
    AddCheckBox(kPcSpeakerId, QStringLiteral("Use PC &Speaker"), CRect(18, 144, 200, 162));
    AddCheckBox(kMidiNoteId, QStringLiteral("&Use MIDI Note"), CRect(18, 164, 200, 182));

    AddStatic(-1, QStringLiteral("MIDI Note"), CRect(220, 6, 430, 22));
    AddStatic(-1, QStringLiteral("Por&t:"), CRect(228, 28, 296, 46));
    AddEdit(kPortId, CRect(300, 26, 360, 48));
    AddStatic(-1, QStringLiteral("&Channel:"), CRect(228, 54, 296, 72));
    AddEdit(kChannelId, CRect(300, 52, 360, 74));
    AddStatic(-1, QStringLiteral("&Duration:"), CRect(228, 80, 296, 98));
    AddEdit(kDurationId, CRect(300, 78, 360, 100));
    AddStatic(-1, QStringLiteral("First Beat:"), CRect(228, 108, 320, 124));
    AddStatic(-1, QStringLiteral("&Key:"), CRect(236, 128, 296, 146));
    AddEdit(kFirstKeyId, CRect(300, 126, 360, 148));
    AddStatic(-1, QStringLiteral("&Velocity:"), CRect(236, 154, 296, 172));
    AddEdit(kFirstVelocityId, CRect(300, 152, 360, 174));
    AddStatic(-1, QStringLiteral("Other Beats:"), CRect(228, 182, 320, 198));
    // Key and Velocity appear twice on the page, so the second pair uses the letters y and l, K
    // and V being taken above. A new label needs a letter not yet used here.
    AddStatic(-1, QStringLiteral("Ke&y:"), CRect(236, 202, 296, 220));
    AddEdit(kOtherKeyId, CRect(300, 200, 360, 222));
    AddStatic(-1, QStringLiteral("Ve&locity:"), CRect(236, 228, 296, 246));
    AddEdit(kOtherVelocityId, CRect(300, 226, 360, 248));
    // Leaves a margin of 10 beyond the outermost controls, which end at 430 across and 248 down.
    SetClientSize(440, 258);

    BindProperty(kPlaybackId, &m_playback);
    BindProperty(kRecordingId, &m_recording);
    BindProperty(kAccentId, &m_accent);
    BindProperty(kCountInId, &m_countIn);
    // Bound through the first button of the pair only; m_countInUnit holds the choice for both, so
    // kBeatsId has no binding.
    BindProperty(kMeasuresId, &m_countInUnit);
    BindProperty(kPcSpeakerId, &m_pcSpeaker);
    BindProperty(kMidiNoteId, &m_midiNote);
    BindProperty(kPortId, &m_port);
    BindProperty(kChannelId, &m_channel);
    BindProperty(kDurationId, &m_duration);
    BindProperty(kFirstKeyId, &m_firstKey);
    BindProperty(kFirstVelocityId, &m_firstVelocity);
    BindProperty(kOtherKeyId, &m_otherKey);
    BindProperty(kOtherVelocityId, &m_otherVelocity);
}
