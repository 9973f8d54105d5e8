// MIDI Machine Control: drives an outside tape machine or recorder with MMC system-exclusive
// messages while a song is clocked by SMPTE and its MIDI-out settings ask for MMC. Reset and
// master assignment when a song becomes the play song, locate and deferred play at start, stop
// at stop, record strobe and exit to punch in and out. All on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

class CMidiPorts;
class CSeq;
struct CEnginePlayState;

class CMmcSender {
public:
    // iniPath: "RODOVI.INI", read the first time a message is built; the messages go to the
    // engine's ports.
    CMmcSender(std::string iniPath, const CEnginePlayState& play, const CMidiPorts& ports)
        : m_iniPath(std::move(iniPath)), m_play(play), m_ports(ports)
    {
    }

    static bool IsEnabled(const CSeq& song);

    // Once per run, however often songs change.
    void MmcSendReset(const CSeq& song);
    void MmcSendSettings(const CSeq& song);
    void MmcLocate(const CSeq& song, int32_t tick);
    void MmcDeferredPlay(const CSeq& song);
    void MmcStop(const CSeq& song);
    void MmcSendPunchEvents(const CSeq& song, int32_t from, int32_t thru);
    void MmcRecord(const CSeq& song, bool strobe, bool force);
    // Strobes or exits record as recording and the punch range ask; every idle step while playing.
    void MmcFollowPunch(CSeq& song);

    // The transport's punch range, which deferred play and the punch following use.
    void SetPunch(bool on, int32_t from, int32_t thru);
    bool IsRecordOn() const { return m_recordOn; }

    // The 5-byte time code of a tick (with the locate pre-roll when asked); for the tests too.
    void TimeCode(const CSeq& song, int32_t tick, bool preRoll, uint8_t out[5]);

private:
    struct Message {
        uint8_t bytes[64];
        int length = 0;
        void Push(uint8_t b)
        {
            if (length < 64)
                bytes[length++] = b;
        }
    };
    void ReadSettings();
    static void Begin(Message& m, uint8_t deviceId);
    void PushTimeCode(Message& m, const CSeq& song, int32_t tick, bool preRoll);
    void Send(Message& m);

    std::string m_iniPath;
    const CEnginePlayState& m_play;
    const CMidiPorts& m_ports;
    bool m_settingsRead = false;
    int m_delayMsecs = 100, m_preRoll = 20, m_port = -1, m_useEvent = 1;
    bool m_resetSent = false, m_recordOn = false, m_sentOnce = false;
    uint32_t m_lastSend = 0;
    bool m_punchOn = false;
    int32_t m_punchFrom = 0, m_punchThru = 0;
};
