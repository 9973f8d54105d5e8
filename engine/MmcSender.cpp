// The MMC sender (see MmcSender.h).
#include "engine/MmcSender.h"

#include "engine/EnginePlayState.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/SysClock.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Builds MIDI Machine Control messages and sends them to the output ports. The public commands do
// nothing unless the song runs on SMPTE clock with MMC switched on; each then calls Begin, pushes
// its command bytes and hands the message to Send, which closes, paces and transmits it.
// m_recordOn remembers the last record command, so stopping and punch following send a change only
// when one is due.
bool CMmcSender::IsEnabled(const CSeq& song)
{
    return song.GetClock() == CSeq::Smpte && song.GetMidiOutSettings().sendMmc != 0;
}

void CMmcSender::ReadSettings()
{
    if (m_settingsRead)
        return;
    // The profile is read once per sender; later changes to it are not picked up.
    m_settingsRead = true;
    const char* ini = m_iniPath.c_str();
    m_delayMsecs = GetPrivateProfileInt("Options", "MMCDelayMsecs", 100, ini);
    // ChaseDelay serves as the default pre-roll: set to 50 with no MMCPreRoll entry, it gives 50
    // tenths, or five seconds.
    int chase = GetPrivateProfileInt("Options", "ChaseDelay", 20, ini);
    m_preRoll = GetPrivateProfileInt("Options", "MMCPreRoll", chase, ini);
    // Any negative port becomes -1, which Send takes as every output port.
    m_port = std::max(GetPrivateProfileInt("Options", "MMCPort", -1, ini), -1);
    m_useEvent = GetPrivateProfileInt("Options", "MMCUseEvent", 1, ini);
}

void CMmcSender::Begin(Message& m, uint8_t deviceId)
{
    // Resetting the length lets one Message be reused for several commands, as MmcSendSettings
    // does.
    m.length = 0;
    m.Push(0xF0);
    m.Push(0x7F);
    m.Push(deviceId);
    m.Push(0x06);
}

void CMmcSender::TimeCode(const CSeq& song, int32_t tick, bool preRoll, uint8_t out[5])
{
    ReadSettings();
    const CTempoMap* map = song.GetTempoMap();
    int h = 0, m = 0, s = 0, f = 0, bits = 0x60;
    if (map) {
        map->FramesToHMSF(std::max(map->TicksToFrames(std::max(tick, 0)), 0), h, m, s, f);
        bits = map->GetSmpteRateBits();
    }
    // With a pre-roll of 25, three seconds are taken off and the frames dropped: 01:00:01:10
    // becomes 00:59:58:00.
    if (preRoll && m_preRoll > 0) {
        // Whole seconds of pre-roll, rounded up from tenths; never before 00:00:00.
        int64_t secs = (static_cast<int64_t>(h) * 60 + m) * 60 + s - (static_cast<int64_t>(m_preRoll) + 9) / 10;
        secs = std::max<int64_t>(secs, 0);
        h = static_cast<int>(secs / 3600 % 24);
        m = static_cast<int>(secs / 60 % 60);
        s = static_cast<int>(secs % 60);
        f = 0;
    }
    // The hour shares its byte with the frame-rate bits, so it is held to the low five.
    out[0] = static_cast<uint8_t>(bits | (h & 0x1F));
    out[1] = static_cast<uint8_t>(m);
    out[2] = static_cast<uint8_t>(s);
    out[3] = static_cast<uint8_t>(f);
    out[4] = 0;
}

void CMmcSender::PushTimeCode(Message& m, const CSeq& song, int32_t tick, bool preRoll)
{
    uint8_t code[5];
    TimeCode(song, tick, preRoll, code);
    for (uint8_t b : code)
        m.Push(b);
}

void CMmcSender::Send(Message& m)
{
    ReadSettings();
    m.Push(0xF7);
    // Blocks the calling thread: at the default 100 ms, a command 30 ms after the last one waits
    // about 70 more. The first command goes out at once.
    if (m_delayMsecs > 0 && m_sentOnce) {
        // Machines need a pause between commands.
        while (static_cast<int32_t>(GetMsecTime() - m_lastSend) < m_delayMsecs)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_lastSend = GetMsecTime();
    m_sentOnce = true;
    auto sendTo = [&](int port) {
        if (CMidiOutDev* dev = m_ports.GetMidiOutPort(port))
            dev->SendLongMsg(m.bytes, static_cast<uint32_t>(m.length));
    };
    if (m_port >= 0) {
        sendTo(m_port);
    } else {
        for (int port = 0; port < m_ports.GetMidiOutPortCount(); ++port)
            sendTo(port);
    }
}

void CMmcSender::MmcSendReset(const CSeq& song)
{
    if (!IsEnabled(song) || m_resetSent)
        return;
    m_resetSent = true;
    Message m;
    Begin(m, 0x7F);
    m.Push(0x0D);
    Send(m);
}

void CMmcSender::MmcSendSettings(const CSeq& song)
{
    if (!IsEnabled(song))
        return;
    int unit = song.GetMidiOutSettings().mmcUnitId;
    // Units 0 to 126 address one machine; any other value falls back to 0x7F, the MMC address for
    // all devices.
    uint8_t id = (unit >= 0 && unit <= 126) ? static_cast<uint8_t>(unit) : 0x7F;
    Message m;
    Begin(m, 0x7F);
    for (uint8_t b : {0x49, 0x01})
        m.Push(b);
    m.Push(static_cast<uint8_t>(unit & 0x7F));
    Send(m);
    if (unit == 127)
        return;
    Begin(m, id);
    for (uint8_t b : {0x40, 0x04, 0x5F, 0x02, 0x00, 0x01})
        m.Push(b);
    Send(m);
    Begin(m, id);
    for (uint8_t b : {0x4B, 0x01, 0x02})
        m.Push(b);
    Send(m);
}

void CMmcSender::MmcLocate(const CSeq& song, int32_t tick)
{
    if (!IsEnabled(song))
        return;
    Message m;
    Begin(m, 0x7F);
    // The count 0x06 covers the 0x01 after it and the five time code bytes pushed next.
    for (uint8_t b : {0x44, 0x06, 0x01})
        m.Push(b);
    PushTimeCode(m, song, tick, true);
    Send(m);
}

void CMmcSender::MmcDeferredPlay(const CSeq& song)
{
    if (!IsEnabled(song))
        return;
    ReadSettings();
    // In event mode the punch points, or their clearing, are sent ahead of the play command.
    if (m_useEvent) {
        if (m_punchOn)
            MmcSendPunchEvents(song, m_punchFrom, m_punchThru);
        else
            MmcSendPunchEvents(song, 0, 0);
    }
    Message m;
    Begin(m, 0x7F);
    m.Push(0x03);
    Send(m);
}

void CMmcSender::MmcStop(const CSeq& song)
{
    if (!IsEnabled(song))
        return;
    ReadSettings();
    // Record is ended before the stop command goes out; force is needed because event mode
    // otherwise suppresses the record command.
    if (m_recordOn)
        MmcRecord(song, false, true);
    Message m;
    Begin(m, 0x7F);
    m.Push(0x01);
    Send(m);
    if (m_useEvent)
        MmcSendPunchEvents(song, 0, 0);
}

void CMmcSender::MmcSendPunchEvents(const CSeq& song, int32_t from, int32_t thru)
{
    if (!IsEnabled(song))
        return;
    Message m;
    Begin(m, 0x7F);
    // Two zeros mean no punch range and select the shorter message. In the longer one the count
    // 0x0C is 12: two field bytes and two time codes of five.
    if (from != 0 || thru != 0) {
        for (uint8_t b : {0x40, 0x0C, 0x09})
            m.Push(b);
        PushTimeCode(m, song, from, false);
        m.Push(0x0A);
        PushTimeCode(m, song, thru, false);
        for (uint8_t b : {0x51, 0x06, 0x00, 0x01, 0x00, 0x01, 0x09, 0x06, 0x51, 0x06, 0x00, 0x02, 0x00, 0x01, 0x0A, 0x07})
            m.Push(b);
    } else {
        for (uint8_t b : {0x51, 0x02, 0x01, 0x01, 0x51, 0x02, 0x01, 0x02})
            m.Push(b);
    }
    Send(m);
}

void CMmcSender::MmcRecord(const CSeq& song, bool strobe, bool force)
{
    if (!IsEnabled(song))
        return;
    ReadSettings();
    if (!force && m_useEvent)
        return;
    Message m;
    Begin(m, 0x7F);
    m.Push(strobe ? 0x06 : 0x07);
    Send(m);
    m_recordOn = strobe;
}

void CMmcSender::MmcFollowPunch(CSeq& song)
{
    if (!IsEnabled(song))
        return;
    ReadSettings();
    if (m_play.recording.load()) {
        if (m_punchOn) {
            if (m_useEvent)
                return;
            int32_t now = song.GetNow();
            // The punch range excludes its end: from 960 to 1920, tick 960 records and 1920 does
            // not. A command goes out only when this differs from the last state sent.
            bool inside = now >= m_punchFrom && now < m_punchThru;
            if (m_recordOn != inside)
                MmcRecord(song, inside, true);
        } else if (!m_recordOn) {
            MmcRecord(song, true, true);
        }
    } else if (m_recordOn) {
        MmcRecord(song, false, true);
    }
}

void CMmcSender::SetPunch(bool on, int32_t from, int32_t thru)
{
    m_punchOn = on;
    m_punchFrom = from;
    m_punchThru = thru;
}
