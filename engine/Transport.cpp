// The engine's open and close (see Transport.h).
#include "engine/Transport.h"

#include "audio/AudEngine.h"
#include "engine/AudMidiOutPorts.h"
#include "engine/EngineSeqTransport.h"
#include "engine/EngineThread.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCore.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/RealNameList.h"
#include "QRVUtil/ModulePath.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/SysEvent.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "song/RpnParserSet.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
std::atomic<bool> g_open{false};
char g_iniPath[261] = "";
std::unique_ptr<ISeqCore> g_core;
std::atomic<ISeqCore*> g_corePtr{nullptr};
std::unique_ptr<CSysEvent> g_playData, g_input;
CAudMidiOutPorts g_audMidiOut;
CInstrument* g_audioInstrument = nullptr;
CNameList* g_audioControllerNames = nullptr;
bool g_audioOpened = false;
std::atomic<CSeq*> g_callbackSong{nullptr};

// The audio driver's file name without folder and extension names its instrument.
std::string DriverBaseName(const char* driver)
{
    std::string s = driver ? driver : "";
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    size_t dot = s.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        s = s.substr(0, dot);
    return s.empty() ? "jack" : s;
}

void BuildAudioInstrument(const char* driver)
{
    std::string name = DriverBaseName(driver);
    g_audioInstrument = new CInstrument(name);
    int count = AudGetControllerCount();
    if (count <= 0)
        return;
    auto* list = new CRealNameList(128, name);
    for (int i = 0; i < count; ++i) {
        int id = 0;
        char text[256] = "";
        if (AudGetControllerInfo(i, &id, text, sizeof text))
            list->SetItem(id, text);
    }
    g_audioControllerNames = list;
    g_audioInstrument->SetControllerNames(list);
    int outputs = GetAudioOutputCount();
    for (int channel = 0; channel < outputs; ++channel) {
        int port = AudioChannelToPort(channel);
        for (int ch = -1; ch < 16; ++ch)
            AssignInstrument(port, ch, g_audioInstrument);
    }
}

// What a thread that would not end may still touch: closed, but never freed.
struct KeptForThreads {
    std::vector<std::unique_ptr<ISeqCore>> cores;
    std::vector<std::unique_ptr<CSysEvent>> events;
};
KeptForThreads* g_kept = new KeptForThreads;

// Undoes a failed open from the point it reached.
void CloseCore(bool threadsEnded = true)
{
    if (g_core)
        g_core->Seq16Close();
    g_corePtr.store(nullptr);
    if (threadsEnded) {
        g_core.reset();
        g_playData.reset();
        g_input.reset();
    } else {
        g_kept->cores.push_back(std::move(g_core));
        g_kept->events.push_back(std::move(g_playData));
        g_kept->events.push_back(std::move(g_input));
    }
}
}  // namespace

int CTransport::OpenResultStringId(int result)
{
    switch (result) {
    case openAlready: return 17140;
    case openAudioDllMissing: return 17141;
    case openAudioDllBad: return 17142;
    case openAudioNoMemory: return 17143;
    case openAudioHardware: return 17144;
    case openFailed: return 17145;
    default: return 0;
    }
}

int CTransport::OnOpen(const char* audioDriver)
{
    if (g_open.load())
        return openAlready;
    if (!GetModuleDirPath(nullptr, g_iniPath, sizeof g_iniPath, "RODOVI.INI"))
        g_iniPath[0] = 0;

    // The core by the name the settings give ("jack" by default).
    std::string coreName = GetPrivateProfileString("Options", "Core", "jack", g_iniPath);
    g_core = SeqCoreGetObject(coreName);
    if (!g_core)
        return openFailed;
    g_playData = std::make_unique<CSysEvent>(false, false);
    g_input = std::make_unique<CSysEvent>(false, false);
    // A JACK core without a server still opens: the program runs with no devices.
    if (g_core->Seq16Open(&seq16CallbackProc, g_playData.get(), g_input.get()) == 0) {
        CloseCore();
        return openFailed;
    }
    g_corePtr.store(g_core.get());

    AudSetMidiOutPorts(&g_audMidiOut);
    int audStatus = AudOpen(audioDriver, 0, 2147483647);
    g_audioOpened = audStatus == AUD_OK || audStatus == AUD_OK_NO_HARDWARE;
    if (g_audioOpened) {
        if (void* advise = AudGetCoreAdvise())
            g_core->Seq16SetAudCoreAdvise(advise);
    }

    if (!StartEngineThreads(*g_playData, *g_input)) {
        StopEngineThreads();
        if (g_audioOpened)
            AudClose();
        g_audioOpened = false;
        CloseCore();
        return openFailed;
    }

    CreateMidiDevices();
    OpenPortsAtEngineOpen();
    CRpnParserSet::SetTranslate(GetPrivateProfileInt("Options", "TranslateRPN", 1, g_iniPath) != 0);

    InitInstruments();
    BuildAudioInstrument(audioDriver);

    CSeqServices::SetTransport(&CEngineSeqTransport::Instance());
    g_open.store(true);
    switch (audStatus) {
    case AUD_OK:
    case AUD_OK_NO_HARDWARE: return openOk;
    case AUD_DRIVER_NOT_FOUND: return openAudioDllMissing;
    case AUD_BAD_DRIVER: return openAudioDllBad;
    case AUD_HARDWARE_FAILED: return openAudioHardware;
    case AUD_OUT_OF_MEMORY: return openAudioNoMemory;
    default: return openFailed;
    }
}

void CTransport::OnClose()
{
    if (!g_open.exchange(false))
        return;
    if (&CSeqServices::Transport() == &CEngineSeqTransport::Instance())
        CSeqServices::SetTransport(nullptr);
    // The threads end first: nothing may call the audio engine or the core once they close.
    bool threadsEnded = StopEngineThreads();
    if (g_audioOpened)
        AudClose();
    g_audioOpened = false;
    ClosePortsAtEngineClose();
    DestroyMidiDevices();
    if (g_audioControllerNames) {
        delete g_audioControllerNames;
        g_audioControllerNames = nullptr;
    }
    if (g_audioInstrument) {
        g_audioInstrument->Delete();
        g_audioInstrument = nullptr;
    }
    ReleaseInstruments();
    CloseCore(threadsEnded);
}

bool CTransport::IsOpen() { return g_open.load(); }
ISeqCore* CTransport::GetCore() { return g_corePtr.load(); }
const char* CTransport::GetIniPath() { return g_iniPath; }
CSysEvent* CTransport::GetPlayDataEvent() { return g_playData.get(); }
CSysEvent* CTransport::GetInputEvent() { return g_input.get(); }

void CTransport::SetCallbackSong(CSeq* song) { g_callbackSong.store(song); }

void CTransport::SmpteToNextSixteenth(const CSeq& song, int32_t& frames, int32_t& tick)
{
    const CTempoMap* map = song.GetTempoMap();
    int sixteenth = song.GetTimebase() / 4;
    if (!map || sixteenth <= 0) {
        frames = tick = 0;
        return;
    }
    int t = map->FramesToTicks(frames, CTempoMap::roundUp);
    t = (t + sixteenth - 1) / sixteenth * sixteenth;
    tick = t;
    frames = map->TicksToFrames(t);
}

int32_t seq16CallbackProc(uint32_t message, void* a, void* b)
{
    if (message != SEQ_CALLBACK_SMPTE_TO_TICK || !a || !b)
        return 0;
    auto* frames = static_cast<int32_t*>(a);
    auto* tick = static_cast<int32_t*>(b);
    CSeq* song = g_callbackSong.load();
    if (!song) {
        *frames = 0;
        *tick = 0;
        return 0;
    }
    CTransport::SmpteToNextSixteenth(*song, *frames, *tick);
    return 0;
}
