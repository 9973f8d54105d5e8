// The five Settings rows: each binds its arguments to the fields of an option page (the same kinds
// and ranges as the page's) and stores them as that page's OK does.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "settings/RegKey.h"
#include "song/Seq.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

CSeq& SettingsSong(CKspSymbolTable& table, const char* name)
{
    CTunemillDoc* document = table.GetDocument();
    if (!document || !document->GetSong())
        KspRaise(KSP_ERR_MISC, name);
    return *document->GetSong();
}

// The ports a 1-based port field offers: 1 to the count, at least 1 (without ports the range would
// be empty and no value could be stored).
int PortMaximum()
{
    return std::max(1, IKspHost::Get().GetMidiOutPortCount());
}

KspValue Metronome(int count, char** tokens, CKspSymbolTable& table)
{
    CPropBool playback{0}, recording{0}, accent{0}, pcSpeaker{0}, midiNote{0};
    CPropInt countIn{0, 0, INT32_MAX}, port{1, 1, PortMaximum()}, channel{1, 1, 16}, duration{0, 0, INT32_MAX};
    CPropPitch otherKey{0, 0}, firstKey{0, 0};
    CPropInt otherVelocity{1, 1, 127}, firstVelocity{1, 1, 127};
    KspBindArguments(count, tokens, table, &playback, &recording, &accent, &countIn, &port, &channel, &otherKey,
                     &otherVelocity, &duration, &pcSpeaker, &midiNote, &firstKey, &firstVelocity, nullptr);
    CMetronome& m = SettingsSong(table, tokens[0]).GetMetronome();
    // The count-in unit is not one of the arguments: it stays.
    m.soundDuringPlayback = playback.m_value;
    m.soundDuringRecording = recording.m_value;
    m.accentFirstBeat = accent.m_value;
    m.countInLength = countIn.m_value;
    m.usePcSpeaker = pcSpeaker.m_value;
    m.useMidiNote = midiNote.m_value;
    m.port = port.m_value - 1;
    m.channel = channel.m_value - 1;
    m.firstBeatKey = firstKey.Pitch();
    m.otherBeatsKey = otherKey.Pitch();
    m.firstBeatVelocity = firstVelocity.m_value;
    m.otherBeatsVelocity = otherVelocity.m_value;
    m.noteDuration = duration.m_value;
    return KspValue::Long(1);
}

KspValue MidiThru(int count, char** tokens, CKspSymbolTable& table)
{
    CPropInt mode{0, CMidiEcho::None, CMidiEcho::Auto}, port{1, 1, PortMaximum()}, channel{0, 0, 16};
    CPropInt key{0, -127, 127}, velocity{0, -127, 127};
    CPropInt localOn{0, 0, IKspHost::Get().GetMidiOutPortCount()};
    KspBindArguments(count, tokens, table, &mode, &port, &channel, &key, &velocity, &localOn, nullptr);
    CSeq& song = SettingsSong(table, tokens[0]);
    CMidiEcho& echo = song.GetMidiEcho();
    echo.SetMode(mode.m_value, true);
    echo.SetPort(port.m_value - 1, true);
    // Channel 0 (any channel) becomes -1.
    echo.SetChannel(channel.m_value - 1, true);
    echo.SetKeyOffset(key.m_value, true);
    echo.SetVelocityOffset(velocity.m_value, true);
    IKspHost::Get().SetLocalOnPort(localOn.m_value - 1, echo);
    CTunemillDoc& document = *table.GetDocument();
    // The echo reaches the current track's port and channel at once.
    document.UpdateTrackOutput(document.GetCurrentTrack());
    return KspValue::Long(1);
}

KspValue MidiOut(int count, char** tokens, CKspSymbolTable& table)
{
    CSeq& song = SettingsSong(table, tokens[0]);
    CPropBool sendClock{0}, startNeverContinue{0}, sendSpp{0}, zeroControllers{0}, searchback{0}, sendMmc{0};
    CPropInt locateDelay{0, 0, INT32_MAX}, mmcUnit{0, INT32_MIN, INT32_MAX}, port{1, 1, PortMaximum()};
    KspBindArguments(count, tokens, table, &sendClock, &startNeverContinue, &sendSpp, &locateDelay, &zeroControllers,
                     &searchback, &sendMmc, &mmcUnit, &port, nullptr);
    CSeq::MidiOutSettings s = song.GetMidiOutSettings();
    s.sendClock = sendClock.m_value;
    s.startNeverContinue = startNeverContinue.m_value;
    s.sendSongPosition = sendSpp.m_value;
    s.locateDelay = locateDelay.m_value;
    s.zeroControllers = zeroControllers.m_value;
    s.searchback = searchback.m_value;
    s.sendMmc = sendMmc.m_value;
    s.mmcUnitId = mmcUnit.m_value;
    s.syncPort = port.m_value - 1;
    song.SetMidiOutSettings(s);
    return KspValue::Long(1);
}

KspValue MidiIn(int count, char** tokens, CKspSymbolTable& table)
{
    CPropBool channels[16];
    CProperty* p[16];
    for (int i = 0; i < 16; ++i)
        p[i] = &channels[i];
    KspBindArguments(count, tokens, table, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
                     p[12], p[13], p[14], p[15], nullptr);
    CSeq& song = SettingsSong(table, tokens[0]);
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
        if (channels[i].m_value)
            mask |= 1u << i;
    CSeq::RecordFilter filter = song.GetRecordFilter();
    filter.channelMask = mask;
    song.SetRecordFilter(filter);
    return KspValue::Long(1);
}

KspValue RecordFilter(int count, char** tokens, CKspSymbolTable& table)
{
    CPropBool notes{0}, keyAft{0}, controller{0}, patch{0}, chanAft{0}, wheel{0}, sysx{0};
    CPropInt buffers{2, 2, INT32_MAX};
    KspBindArguments(count, tokens, table, &notes, &keyAft, &controller, &patch, &chanAft, &wheel, &sysx, &buffers,
                     nullptr);
    CSeq& song = SettingsSong(table, tokens[0]);
    const uint32_t kinds = (notes.m_value ? 3u : 0u) | (keyAft.m_value ? 4u : 0u) | (controller.m_value ? 8u : 0u) |
                           (patch.m_value ? 0x10u : 0u) | (chanAft.m_value ? 0x20u : 0u) |
                           (wheel.m_value ? 0x40u : 0u);
    CRegKey(nullptr, CRegKeyBase::modeCreate).SetDword("RxEventMask", kinds);
    CSeq::RecordFilter filter = song.GetRecordFilter();
    filter.kindMask = kinds;
    song.SetRecordFilter(filter);
    IKspHost::Get().SetRecordDefaults(filter.kindMask, filter.channelMask, sysx.m_value != 0, buffers.m_value);
    return KspValue::Long(1);
}

}  // namespace

KspValue KspSettings(int count, char** tokens, CKspSymbolTable& table)
{
    const char* name = tokens[0] + std::strlen("Settings");
    if (std::strcmp(name, "Metronome") == 0)
        return Metronome(count, tokens, table);
    if (std::strcmp(name, "MidiThru") == 0)
        return MidiThru(count, tokens, table);
    if (std::strcmp(name, "MidiOut") == 0)
        return MidiOut(count, tokens, table);
    if (std::strcmp(name, "MidiIn") == 0)
        return MidiIn(count, tokens, table);
    return RecordFilter(count, tokens, table);
}
