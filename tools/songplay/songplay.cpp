// songplay [FILE] [--port NAME] [--loop FROM THRU] [--seconds N] [--record OUT [--input PORT]] [--audio-out CLIENT]
// [--send-bank N]: opens the engine, loads a song (a MIDI file or a project file), sends our output
// to the named JACK port and plays the song or the loop for the given time, printing the engine's
// warnings and the transport's state changes. With --record it records from the named input port
// (or every input) while it plays, or while it waits when no song is given, until the time is up,
// the song ends or it is interrupted, and saves the takes into OUT. --send-bank sends one of the
// song's system-exclusive banks before playing. With --clock midi|smpte --input PORT it waits for
// an outside MIDI clock or time code from that port and follows it; --clock-out sends clock and
// song position on the output port, --mtc-out 24|25|30|30df time code, --mmc machine control
// (with the SMPTE clock). The song's audio tracks play on the engine's audio outputs (connected to
// the system's playback ports, or with --audio-out CLIENT to that client's audio inputs in order);
// with --record the record-enabled tracks with an audio input record from the engine's inputs.
#include "TakeSaver.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudChannels.h"
#include "engine/AudioInputArming.h"
#include "engine/Engine.h"
#include "engine/EngineAudBridge.h"
#include "engine/MidiInDev.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/SeqStartPlayAdvise.h"
#include "engine/SysxTransfer.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/SeqCore.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/SysxBankHost.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
int Usage()
{
    std::fprintf(stderr, "usage: songplay [FILE] [--port NAME] [--loop FROM THRU] [--seconds N] "
                         "[--record OUT [--input PORT]] [--send-bank N] [--clock midi|smpte --input PORT] "
                         "[--clock-out] [--mtc-out 24|25|30|30df] [--mmc] [--audio-out CLIENT]\n");
    return 2;
}

std::atomic<bool> g_interrupted{false};

void OnSignal(int) { g_interrupted.store(true); }

// Tells that Play waits for the outside master; gives up after the time limit, if any.
class WaitReport : public ISeqStartPlayAdvise {
public:
    explicit WaitReport(long seconds)
        : m_end(seconds < 0 ? std::chrono::steady_clock::time_point::max()
                            : std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
    int OnCountIn(int) override { return 0; }
    int OnWaitForMidiSync() override { return Say("state: waiting for MIDI sync\n"); }
    int OnWaitForSmpte(int) override { return Say("state: waiting for SMPTE\n"); }
    int OnSmptePosition(int, int, int, int) override { return OnIdle(); }
    int OnIdle() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return g_interrupted.load() || std::chrono::steady_clock::now() >= m_end ? 1 : 0;
    }

private:
    static int Say(const char* text)
    {
        std::printf("%s", text);
        std::fflush(stdout);
        return 0;
    }
    std::chrono::steady_clock::time_point m_end;
};

bool ParseInt(const char* text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && *end == 0 && end != text;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string file, port, recordPath, input, audioOut;
    int clock = -1, mtcFps = 0, mtcDrop = 0;
    bool clockOut = false, mmc = false;
    long from = -1, thru = -1, seconds = -1, sendBank = -1;
    int first = 1;
    if (std::strncmp(argv[1], "--", 2) != 0)
        file = argv[first++];
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = argv[++i];
        } else if (a == "--audio-out" && i + 1 < argc) {
            audioOut = argv[++i];
        } else if (a == "--record" && i + 1 < argc) {
            recordPath = argv[++i];
        } else if (a == "--input" && i + 1 < argc) {
            input = argv[++i];
        } else if (a == "--clock" && i + 1 < argc) {
            std::string kind = argv[++i];
            if (kind != "midi" && kind != "smpte")
                return Usage();
            clock = kind == "midi" ? CSeq::MidiClock : CSeq::Smpte;
        } else if (a == "--clock-out") {
            clockOut = true;
        } else if (a == "--mtc-out" && i + 1 < argc) {
            std::string rate = argv[++i];
            mtcDrop = rate == "30df" ? 1 : 0;
            mtcFps = rate == "24" ? 24 : rate == "25" ? 25 : (rate == "30" || rate == "30df") ? 30 : 0;
            if (!mtcFps)
                return Usage();
        } else if (a == "--mmc") {
            mmc = true;
        } else if (a == "--send-bank" && i + 1 < argc) {
            if (!ParseInt(argv[++i], sendBank) || sendBank < 0)
                return Usage();
        } else if (a == "--loop" && i + 2 < argc) {
            if (!ParseInt(argv[i + 1], from) || !ParseInt(argv[i + 2], thru) || from < 0 || thru <= from)
                return Usage();
            i += 2;
        } else if (a == "--seconds" && i + 1 < argc) {
            if (!ParseInt(argv[++i], seconds) || seconds < 0)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (clock >= 0 && input.empty()) {
        std::fprintf(stderr, "songplay: --clock needs --input PORT\n");
        return 2;
    }
    if ((file.empty() && recordPath.empty()) || (!input.empty() && recordPath.empty() && clock < 0))
        return Usage();

    CSysxBankHost::InstallIfNone();
    // The song keeps its audio document in step for the audio transport from the start.
    CEngineAudBridge::Install();
    CSeq* song = CSeq::Create();
    if (!song) {
        std::fprintf(stderr, "songplay: out of memory\n");
        return 1;
    }
    // Every file goes through the program's own loader, so what plays here is what the user gets.
    int loadStatus = sfsSuccess;
    std::string loadDetail;
    if (!file.empty())
        loadStatus = LoadSongFromPath(song, file, &loadDetail);
    const bool loaded = loadStatus == sfsSuccess || IsSongFileWarning(loadStatus);
    if (loaded && loadStatus != sfsSuccess)
        std::printf("warning: %s\n", SongFileStatusText(loadStatus).c_str());
    if (!loaded) {
        std::fprintf(stderr, "songplay: %s\n", SongReadErrorText(file, loadStatus, loadDetail).c_str());
        CSeq::Destroy(song);
        return 1;
    }

    CEngine engine;
    int opened = engine.Open("");
    if (int id = CEngine::OpenResultStringId(opened)) {
        const char* text = GetResString(GetResourceModule(), id);
        std::printf("warning: %s\n", text && *text ? text : "engine open problem");
    }
    if (!engine.IsOpen()) {
        CSeq::Destroy(song);
        return 1;
    }
    CMidiPorts& ports = engine.GetMidiPorts();
    if (!port.empty()) {
        ports.CloseMidiOutPorts();
        if (!ports.OpenMidiOutPortByName(port)) {
            std::printf("warning: cannot open output port %s\n", port.c_str());
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
    }
    if (ports.GetMidiOutPortCount() == 0)
        std::printf("warning: no MIDI output port is open\n");
    if (!audioOut.empty()) {
        auto* jack = dynamic_cast<CJackSeqCore*>(engine.GetCore());
        if (!jack || !jack->ConnectAudioTo(audioOut)) {
            std::printf("warning: cannot connect the audio outputs to %s\n", audioOut.c_str());
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
    }
    if (!recordPath.empty()) {
        // Input from the named port, or from every device there is.
        ports.CloseMidiInPorts();
        bool any = false;
        if (!input.empty()) {
            any = ports.OpenMidiInPortByName(input);
        } else {
            auto& devices = ports.GetMidiInDevices();
            for (int i = 0; i < devices.GetCount(); ++i)
                any = ports.OpenMidiInPortByName(devices[i]->GetName()) || any;
        }
        if (!any && !input.empty()) {
            std::printf("warning: cannot open input port %s\n", input.c_str());
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
        if (!any)
            std::printf("warning: no MIDI input port is open\n");
        engine.GetSysxRecorder().OnStop();
        engine.GetSysxRecorder().OnStart(engine.GetCore());
        CSeq::RecordFilter everything;
        everything.kindMask = 0xFFFFFFFFu;
        song->SetRecordFilter(everything);
        // Takes go to a track of their own after the song's tracks.
        auto& tracks = song->GetTracks();
        engine.GetRecorder().SetRecordTrackNumber(tracks.GetCount() ? tracks.GetKeyAt(tracks.GetCount() - 1) + 1 : 0);
    }
    if (recordPath.empty() && !input.empty()) {
        // The outside master's port.
        ports.CloseMidiInPorts();
        if (!ports.OpenMidiInPortByName(input)) {
            std::printf("warning: cannot open input port %s\n", input.c_str());
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
    }
    if (clock >= 0)
        song->SetClock(clock);
    if (mtcFps && ports.GetMidiOutPortCount() > 0) {
        const CTempoMap* map = song->GetTempoMap();
        engine.GetCore()->Seq16SetMtcOut(mtcFps, mtcDrop, map ? map->GetSmpteOffset() : 0,
                                         ports.GetMidiOutPort(0)->GetHandle());
    }
    if (clockOut || mmc) {
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        if (clockOut) {
            out.sendClock = 1;
            out.sendSongPosition = 1;
            out.syncPort = 0;
        }
        if (mmc)
            out.sendMmc = 1;
        song->SetMidiOutSettings(out);
    }
    if (sendBank >= 0) {
        CSysxBank* bank = nullptr;
        if (!song->GetSysxBanks().Lookup(static_cast<int>(sendBank), bank) || !bank) {
            std::printf("warning: the song has no bank %ld\n", sendBank);
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
        bank->SetPort(0);
        int sent = CSysxTransfer::Send(engine.GetMidiPorts(), *bank, nullptr);
        std::printf("state: bank %ld sent, result %d (%d bytes)\n", sendBank, sent, bank->GetLength());
        if (sent != CSysxTransfer::sendOk) {
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const bool recording = !recordPath.empty();
    const int32_t songEnd = file.empty() ? -1 : song->GetEndTime();
    if (from >= 0) {
        CSeq::Loop loop;
        loop.stopAtEnd = loop.loopContinuously = 1;
        loop.start = static_cast<int32_t>(from);
        loop.end = static_cast<int32_t>(thru);
        song->SetLoop(loop);
        song->SetNow(loop.start);
    } else {
        song->SetNow(0);
    }

    int status = 0;
    int32_t start = 0;
    WaitReport wait(seconds);
    CAudioInputArming audioInputs(engine.GetAudioChannels(), engine.GetMidiPorts());
    if (recording)
        audioInputs.ArmAudioInputs(*song);
    bool started = engine.SetPlaySong(song) &&
                   (recording ? engine.Record(nullptr, &wait, &start) : engine.Play(nullptr, &wait, &start));
    if (!started) {
        std::printf("warning: playback did not start\n");
        status = 1;
    } else {
        std::printf("state: %s from tick %d\n", recording ? "recording" : "playing", start);
        std::fflush(stdout);
        auto begin = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            int r = engine.PumpAudio(nullptr);
            if (r != 0) {
                std::printf("state: stopped at the end of the song\n");
                break;
            }
            bool songDone = recording && songEnd >= 0 && seconds < 0 && from < 0 && engine.GetNowTick() > songEnd;
            if (songDone || g_interrupted.load() ||
                (seconds >= 0 && std::chrono::steady_clock::now() - begin >= std::chrono::seconds(seconds))) {
                int32_t now = engine.GetNowTick();
                engine.Stop(nullptr, false);
                std::printf("state: stopped at tick %d\n", now);
                break;
            }
        }
        // Let the last messages leave before the client goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (recording) {
            const auto& takes = engine.GetRecorder().GetFinishedTakes();
            std::string why;
            if (SaveTakes(*song, takes, recordPath, &why)) {
                int events = 0;
                for (CStream* take : takes)
                    events += take->GetEventCount();
                std::printf("state: saved %zu takes, %d events, to %s\n", takes.size(), events, recordPath.c_str());
            } else {
                std::printf("warning: cannot save %s: %s\n", recordPath.c_str(), why.c_str());
                status = 1;
            }
        }
    }
    engine.SetPlaySong(nullptr);
    engine.Close();
    CSeq::Destroy(song);
    return status;
}
