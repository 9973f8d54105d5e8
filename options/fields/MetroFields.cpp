/*
 * Copies the metronome record into editable fields and back. Load also fits the port range to the
 * ports present, and Store expects values that the fields have already checked, as it checks none
 * itself.
 */
#include "options/fields/MetroFields.h"

#include <algorithm>

void CMetroFields::Load(const CMetronome& m, int portCount)
{
    m_playback.m_value = m.soundDuringPlayback;
    m_recording.m_value = m.soundDuringRecording;
    m_accent.m_value = m.accentFirstBeat;
    m_countIn.m_value = m.countInLength;
    m_countInUnit.m_int.m_value = m.countInUnit;
    m_pcSpeaker.m_value = m.usePcSpeaker;
    m_midiNote.m_value = m.useMidiNote;
    // Port 2 shows as 3 and is stored as 2 again. A port of -1 shows as 1, so Store then writes 0.
    m_port.m_value = m.port >= 0 ? m.port + 1 : 1;
    // Without an output port the range would be 1..0 and the sheet could never be confirmed.
    m_port.SetRange(1, std::max(1, portCount));
    m_channel.m_value = m.channel + 1;
    m_duration.m_value = m.noteDuration;
    m_firstKey.m_value = m.firstBeatKey;
    m_firstVelocity.m_value = m.firstBeatVelocity;
    m_otherKey.m_value = m.otherBeatsKey;
    m_otherVelocity.m_value = m.otherBeatsVelocity;
}

void CMetroFields::Store(CMetronome& m) const
{
    m.soundDuringPlayback = m_playback.m_value;
    m.soundDuringRecording = m_recording.m_value;
    m.accentFirstBeat = m_accent.m_value;
    m.countInLength = m_countIn.m_value;
    m.countInUnit = m_countInUnit.m_int.m_value;
    m.usePcSpeaker = m_pcSpeaker.m_value;
    m.useMidiNote = m_midiNote.m_value;
    m.port = m_port.m_value - 1;
    m.channel = m_channel.m_value - 1;
    // The keys are taken through Pitch() and not from m_value, unlike the plain numbers around
    // them.
    m.firstBeatKey = m_firstKey.Pitch();
    m.otherBeatsKey = m_otherKey.Pitch();
    m.firstBeatVelocity = m_firstVelocity.m_value;
    m.otherBeatsVelocity = m_otherVelocity.m_value;
    m.noteDuration = m_duration.m_value;
}
