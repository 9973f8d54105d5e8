// The engine's open and close (see Engine.h).
#include "engine/Engine.h"
#include "engine/SysxTransfer.h"

#include "audio/AudChannels.h"
#include "audio/AudEngine.h"
#include "audio/AudTransport.h"
#include "engine/AudMidiOutPorts.h"
#include "engine/AudioCoreClient.h"
#include "engine/EngineAudBridge.h"
#include "engine/EngineAudLink.h"
#include "engine/EngineSeqTransport.h"
#include "engine/EngineThread.h"
#include "engine/InternalTimerManager.h"
#include "engine/MidiTimerManager.h"
#include "engine/MmcSender.h"
#include "engine/SmpteTimerManager.h"
#include "engine/WavePreview.h"
#include "engine/LiveInputSink.h"
#include "engine/MciLayer.h"
#include "engine/MidiPorts.h"
#include "engine/OutputBlocks.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/JackServer.h"
#include "engine/core/SeqCore.h"
#include "engine/core/SeqCoreFactory.h"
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

}  // namespace

void CEngine::BuildAudioInstrument(const char* driver)
{
    std::string name = DriverBaseName(driver);
    m_audioInstrument = new CInstrument(name);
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
    m_audioControllerNames = list;
    m_audioInstrument->SetControllerNames(list);
    int outputs = m_ports->GetAudioOutputCount();
    for (int channel = 0; channel < outputs; ++channel) {
        int port = m_ports->AudioChannelToPort(channel);
        for (int ch = -1; ch < 16; ++ch)
            AssignInstrument(port, ch, m_audioInstrument);
    }
}

namespace {
// What a thread that would not end may still touch: closed, but never freed.
struct KeptForThreads {
    std::vector<std::unique_ptr<ISeqCore>> cores;
    std::vector<std::unique_ptr<CSysEvent>> events;
    std::vector<std::unique_ptr<CTimerManager>> clocks;
    std::vector<std::unique_ptr<CMmcSender>> mmc;
    std::vector<std::shared_ptr<void>> pumps;
    std::vector<std::unique_ptr<CAudioCoreClient>> audioClients;
};
KeptForThreads* g_kept = new KeptForThreads;
}  // namespace

// Undoes a failed open from the point it reached.
void CEngine::CloseCore(bool threadsEnded)
{
    if (m_core)
        m_core->Seq16Close();
    m_corePtr.store(nullptr);
    if (threadsEnded) {
        m_core.reset();
        m_playData.reset();
        m_input.reset();
        m_internalClock.reset();
        m_midiClock.reset();
        m_smpteClock.reset();
        m_mmc.reset();
    } else {
        g_kept->cores.push_back(std::move(m_core));
        g_kept->events.push_back(std::move(m_playData));
        g_kept->events.push_back(std::move(m_input));
        g_kept->clocks.push_back(std::move(m_internalClock));
        g_kept->clocks.push_back(std::move(m_midiClock));
        g_kept->clocks.push_back(std::move(m_smpteClock));
        g_kept->mmc.push_back(std::move(m_mmc));
        g_kept->pumps.push_back(m_pump);
    }
}

CEngine::CEngine()
    : m_threads(std::make_unique<CEngineThreads>()), m_ports(std::make_shared<CMidiPorts>()),
      m_mci(std::make_shared<CMciLayer>()),
      m_audMidiOut(std::make_unique<CAudMidiOutPorts>(*m_ports)),
      m_audChannels(std::make_unique<CAudChannels>()), m_audTransport(std::make_unique<CAudTransport>(*m_audChannels)),
      m_wavePreview(std::make_unique<CWavePreview>(*m_audTransport)), m_audLink(std::make_shared<CEngineAudLink>()), m_pump(std::make_shared<PumpState>(m_ports, m_mci)), m_liveSink(std::make_shared<CLiveInputSink>(m_pump->renderer, m_pump->play, m_pump->recorder, m_pump->sysx))
{
    m_pump->recorder.SetAudioTransport(m_audTransport.get());
    m_pump->sysx.SetInputMonitor(m_threads->GetInputMonitor());
    m_ports->m_audChannels = m_audChannels.get();
    m_ports->m_audTransport = m_audTransport.get();
    m_audLink->SetTransport(m_audTransport.get());
    m_audLink->SetPorts(m_ports.get());
}

CEngine::~CEngine()
{
    StopStepRecording();
    Close();
    // Songs keep the link: from now on they reach no transport (the seq transport went at the close).
    m_audLink->SetTransport(nullptr);
    m_audLink->SetPorts(nullptr);
}

int CEngine::OpenResultStringId(int result)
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

int CEngine::Open(const char* audioDriver)
{
    if (m_open.load())
        return openAlready;
    char iniPath[261] = "";
    if (!GetModuleDirPath(nullptr, iniPath, sizeof iniPath, "RODOVI.INI"))
        iniPath[0] = 0;
    m_iniPath = iniPath;
    const char* ini = m_iniPath.c_str();

    // The core by the name the settings give ("jack" by default).
    std::string coreName = GetPrivateProfileString("Options", "Core", "jack", ini);
    m_core = SeqCoreGetObject(coreName);
    if (!m_core)
        return openFailed;
    m_core->SetSoundFontDeviceCount(m_soundFontDevices);
    m_playData = std::make_unique<CSysEvent>(false, false);
    m_input = std::make_unique<CSysEvent>(false, false);
    // A JACK core without a server still opens: the program runs with no devices.
    if (m_core->Seq16Open(&seq16CallbackProc, &m_pump->callbackSong, m_playData.get(), m_input.get()) == 0) {
        CloseCore(true);
        return openFailed;
    }
    m_corePtr.store(m_core.get());

    m_audChannels->SetMidiOutPorts(m_audMidiOut.get());
    int audStatus;
    {
        // The audio engine asks whether a server answers; without one the library's lines say
        // nothing the program does not tell the user itself.
        CJackQuietScope quiet;
        audStatus = AudOpen(*m_audChannels, audioDriver, 0, 2147483647);
    }
    // Songs made from now on reach this engine (its seq transport from the end of the open), and
    // keep their audio document in step for the audio transport, also when the audio engine did
    // not open: a project saved without devices keeps its audio tracks.
    CEngineAudBridge::Install(m_audLink);
    if (m_audChannels->IsOpen()) {
        if (IAudCoreAdvise* advise = m_audTransport->GetCoreAdvise()) {
            m_audTransport->SetWantedPorts(GetPrivateProfileInt("Options", "AudioOutputs", 1, ini),
                                           GetPrivateProfileInt("Options", "AudioInputs", 2, ini));
            m_audLink->SetFxLoopCount(GetPrivateProfileInt("Options", "AuxBuses", 2, ini));
            m_audioClient = std::make_unique<CAudioCoreClient>(advise, *m_wavePreview);
            m_core->Seq16SetAudCoreAdvise(m_audioClient.get());
            // Each only as Audio Options says: the outputs to the playback ports unless it says
            // not to, the inputs to the capture ports only when it says so.
            if (auto* jack = dynamic_cast<CJackSeqCore*>(m_core.get()))
                jack->ConnectAudioToSystem(GetPrivateProfileInt("Options", "AudioConnectSystem", 1, ini) != 0,
                                           GetPrivateProfileInt("Options", "AudioConnectCapture", 0, ini) != 0);
        }
    }

    if (!m_threads->Start(*m_playData, *m_input, *m_core, ini)) {
        m_threads->Stop();
        m_core->Seq16SetAudCoreAdvise(nullptr);
        if (m_audChannels->IsOpen())
            CloseAudio();
        CloseCore(true);
        return openFailed;
    }

    // The parts get the core and the play song they work with.
    m_internalClock = std::make_unique<CInternalTimerManager>(*m_core, m_pump->play, m_pump->blocks);
    m_midiClock = std::make_unique<CMidiTimerManager>(*m_core, m_pump->play, m_pump->blocks);
    m_mmc = std::make_unique<CMmcSender>(ini, m_pump->play, *m_ports);
    m_smpteClock = std::make_unique<CSmpteTimerManager>(*m_core, m_pump->play, m_pump->blocks, *m_mmc);
    m_pump->renderer.SetCore(m_core.get());
    {
        CMutexLock lock(m_pump->blocks.FillLock());
        m_pump->blocks.Attach(*m_core, *m_threads);
    }
    m_ports->CreateMidiDevices(*m_core, ini);
    m_ports->OpenPortsAtEngineOpen();
    m_pump->sysx.ReadSettings(ini);
    CSysxTransfer::ReadSettings(*m_ports, ini);
    m_pump->sysx.OnStart(m_core.get());
    m_pump->sysx.OnStartEcho(m_core.get());
    // System-exclusive input reaches the observers (a dump being received) with no play song too.
    m_threads->SetInputSink(m_liveSink.get());
    CRpnParserSet::SetTranslate(GetPrivateProfileInt("Options", "TranslateRPN", 1, ini) != 0);

    InitInstruments();
    BuildAudioInstrument(audioDriver);

    m_seqTransport = std::make_unique<CEngineSeqTransport>(*m_core, m_pump->play, m_pump->renderer, m_pump->blocks,
                                                           *m_audTransport, *m_ports);
    // The songs made under this engine, and those it plays, reach the transport through the link.
    m_audLink->SetSeqTransport(m_seqTransport.get());
    m_open.store(true);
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

void CEngine::Close()
{
    if (!m_open.exchange(false))
        return;
    ClosePlayback();
    m_audLink->SetSeqTransport(nullptr);
    // The threads end first: nothing may call the audio engine or the core once they close.
    bool threadsEnded = m_threads->Stop();
    m_pump->sysx.OnStop();
    m_pump->sysx.OnStopEcho();
    if (m_core)
        m_core->Seq16SetAudCoreAdvise(nullptr);
    if (m_audChannels->IsOpen())
        CloseAudio();
    m_ports->ClosePortsAtEngineClose();
    m_ports->DestroyMidiDevices();
    if (m_audioControllerNames) {
        delete m_audioControllerNames;
        m_audioControllerNames = nullptr;
    }
    if (m_audioInstrument) {
        m_audioInstrument->Delete();
        m_audioInstrument = nullptr;
    }
    ReleaseInstruments();
    m_pump->renderer.SetCore(nullptr);
    if (!threadsEnded) {
        g_kept->pumps.push_back(std::shared_ptr<CEngineSeqTransport>(std::move(m_seqTransport)));
        g_kept->pumps.push_back(m_liveSink);
        g_kept->audioClients.push_back(std::move(m_audioClient));
    }
    m_seqTransport.reset();
    CloseCore(threadsEnded);
}

void CEngine::CloseAudio()
{
    AudClose(*m_audChannels);
    m_audTransport->Shutdown();
    m_audChannels->SetCounts(0, 0);
}

bool CEngine::IsOpen() const { return m_open.load(); }
ISeqCore* CEngine::GetCore() const { return m_corePtr.load(); }

std::shared_ptr<CMidiInputMonitor> CEngine::GetInputMonitor() const { return m_threads->GetInputMonitor(); }
void CEngine::SetCallbackSong(CSeq* song) { m_pump->callbackSong.store(song); }
CSeq* CEngine::GetCallbackSong() const { return m_pump->callbackSong.load(); }

void SmpteToNextSixteenth(const CSeq& song, int32_t& frames, int32_t& tick)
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

int64_t SmpteMicroseconds(const CSeq& song, int32_t tick)
{
    const CTempoMap* map = song.GetTempoMap();
    if (!map)
        return 0;
    // The song's time of the tick plus the SMPTE offset, as the tempo map's frame conversion has it.
    int timebase = std::max(song.GetTimebase(), 1);
    return map->TicksToTime(tick) / timebase
           + static_cast<int64_t>(map->GetSmpteOffset()) * 100000000 / map->GetFrameRate100();
}

int32_t seq16CallbackProc(void* context, uint32_t message, void* a, void* b)
{
    auto* callbackSong = static_cast<std::atomic<CSeq*>*>(context);
    if (message == SEQ_CALLBACK_TICK_TO_SMPTE_US && a && b) {
        CSeq* song = callbackSong ? callbackSong->load() : nullptr;
        const CTempoMap* map = song ? song->GetTempoMap() : nullptr;
        if (!map)
            return 0;
        *static_cast<int64_t*>(b) = SmpteMicroseconds(*song, *static_cast<int32_t*>(a));
        return 1;
    }
    if (message != SEQ_CALLBACK_SMPTE_TO_TICK || !a || !b)
        return 0;
    auto* frames = static_cast<int32_t*>(a);
    auto* tick = static_cast<int32_t*>(b);
    CSeq* song = callbackSong ? callbackSong->load() : nullptr;
    if (!song) {
        *frames = 0;
        *tick = 0;
        return 0;
    }
    SmpteToNextSixteenth(*song, *frames, *tick);
    return 0;
}
