// libFuzzer target: whole KSP programs on a small song. The host answers every box and prompt,
// counts every menu command as disabled and holds Escape after a budget of evaluations, so that
// no program runs for long; the deepest stack the settings allow is in force. It refuses files and
// libraries: a guessed path must not make the fuzzer read, write or call anything outside.
#include "ksp/KspHost.h"
#include "ksp/KspRun.h"
#include "ksp/KspSettings.h"
#include "document/TunemillDoc.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kEvaluationBudget = 20000;

struct FuzzHost : IKspHost {
    long polls = 0;
    uint32_t ticks = 0;
    bool InfoOkCancel(const std::string&) override { return true; }
    bool IsEscapeHeld() override { return ++polls > kEvaluationBudget; }
    bool PromptProperty(const char*, const std::string&, CProperty&, int) override { return true; }
    bool AllowsFilesAndLibraries() override { return false; }
    // Time runs fast, so that a delay ends after a few polls.
    uint32_t GetTickCount() override { return ticks += 1u << 28; }
};

CTunemillDoc* Document()
{
    // Kept to the end of the process: the document registry is a static that may go first.
    static CTunemillDoc* doc = nullptr;
    if (!doc) {
        setenv("HEARTHDESK_HOME", "/tmp/hd-fuzz-ksp-home", 0);
        doc = new CTunemillDoc(4);
        CSeq* song = doc->GetSong();
        CTrack* track = CTrack::Create(song, 0);
        CStream* clip = CStream::Create(track, 16, true);
        for (int i = 0; i < 8; ++i) {
            CEvent e;
            e.Init(CEvent::Note, i * 120);
            e.SetKey(60 + i);
            e.SetVelocity(100);
            e.SetDuration(60);
            clip->AppendEvent(e);
        }
    }
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzHost host;
    IKspHost::Install(&host);
    host.polls = 0;
    KspSetSettings(SKspSettings{kKspMaxEvalStack, 4096, 0});
    std::string text(reinterpret_cast<const char*>(data), size);
    char out[64];
    int hostValue = 3;
    if (KspRun(Document(), text.c_str(), out, sizeof out, size % 2 ? "hostVar" : nullptr, &hostValue) != 1)
        std::abort();
    if (std::strlen(out) >= sizeof out || KspGetRunning())
        std::abort();
    return 0;
}
