// songplay FILE [--port NAME] [--loop FROM THRU] [--seconds N] [--clock midi|smpte --input PORT]
// [--clock-out] [--mtc-out 24|25|30|30df] [--mmc]: opens the engine, loads a song (a MIDI file or a project file), sends our
// output to the named JACK port and plays the song or the loop for the given time, printing the
// engine's warnings and the transport's state changes. With --clock it waits for an outside MIDI
// clock or time code from the input port and follows it; --clock-out sends clock and song position
// on the output port, --mtc-out time code at that rate, --mmc machine control (with the SMPTE clock).
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "engine/Engine.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCore.h"
#include "engine/SeqStartPlayAdvise.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"
#include "song/TempoMap.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
int Usage()
{
    std::fprintf(stderr, "usage: songplay FILE [--port NAME] [--loop FROM THRU] [--seconds N]"
                         " [--clock midi|smpte --input PORT] [--clock-out] [--mtc-out 24|25|30|30df] [--mmc]\n");
    return 2;
}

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
        return std::chrono::steady_clock::now() >= m_end ? 1 : 0;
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
    std::string file = argv[1], port, input;
    long from = -1, thru = -1, seconds = -1;
    int clock = -1;
    bool clockOut = false, mmc = false;
    int mtcFps = 0, mtcDrop = 0;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = argv[++i];
        } else if (a == "--loop" && i + 2 < argc) {
            if (!ParseInt(argv[i + 1], from) || !ParseInt(argv[i + 2], thru) || from < 0 || thru <= from)
                return Usage();
            i += 2;
        } else if (a == "--clock" && i + 1 < argc) {
            std::string kind = argv[++i];
            if (kind != "midi" && kind != "smpte")
                return Usage();
            clock = kind == "midi" ? CSeq::MidiClock : CSeq::Smpte;
        } else if (a == "--input" && i + 1 < argc) {
            input = argv[++i];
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

    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    if (!song) {
        std::fprintf(stderr, "songplay: out of memory\n");
        return 1;
    }
    // Every file goes through the program's own loader, so what plays here is what the user gets.
    const int loadStatus = LoadSongFromPath(song, file);
    const bool loaded = loadStatus == sfsSuccess || IsSongFileWarning(loadStatus);
    if (loaded && loadStatus != sfsSuccess)
        std::printf("warning: song file status %d\n", loadStatus);
    if (!loaded) {
        std::fprintf(stderr, "songplay: cannot load %s: song file status %d\n", file.c_str(), loadStatus);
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
    if (!port.empty()) {
        CloseMidiOutPorts();
        if (!OpenMidiOutPortByName(port)) {
            std::printf("warning: cannot open output port %s\n", port.c_str());
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
    }
    if (GetMidiOutPortCount() == 0)
        std::printf("warning: no MIDI output port is open\n");
    if (!input.empty()) {
        CloseMidiInPorts();
        if (!OpenMidiInPortByName(input)) {
            std::printf("warning: cannot open input port %s\n", input.c_str());
            engine.Close();
            CSeq::Destroy(song);
            return 1;
        }
    }
    if (clock >= 0)
        song->SetClock(clock);
    if (mtcFps && GetMidiOutPortCount() > 0) {
        const CTempoMap* map = song->GetTempoMap();
        engine.GetCore()->Seq16SetMtcOut(mtcFps, mtcDrop, map ? map->GetSmpteOffset() : 0,
                                         GetMidiOutPort(0)->GetHandle());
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
    if (!engine.SetPlaySong(song) || !engine.Play(nullptr, &wait, &start)) {
        std::printf("warning: playback did not start\n");
        status = 1;
    } else {
        std::printf("state: playing from tick %d\n", start);
        std::fflush(stdout);
        auto begin = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            int r = engine.PumpAudio(nullptr);
            if (r != 0) {
                std::printf("state: stopped at the end of the song\n");
                break;
            }
            if (seconds >= 0 && std::chrono::steady_clock::now() - begin >= std::chrono::seconds(seconds)) {
                int32_t now = engine.GetNowTick();
                engine.Stop(nullptr, false);
                std::printf("state: stopped at tick %d\n", now);
                break;
            }
        }
        // Let the last messages leave before the client goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    engine.SetPlaySong(nullptr);
    engine.Close();
    CSeq::Destroy(song);
    return status;
}
