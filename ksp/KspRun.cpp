// The lifecycle of one run.
#include "ksp/KspRun.h"

#include "ksp/KspBuiltins.h"
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspForEachEvent.h"
#include "ksp/KspHeap.h"
#include "ksp/KspHost.h"
#include "ksp/KspReader.h"
#include "ksp/KspRunState.h"
#include "ksp/KspSettings.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "editing/SelectionHolder.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

// Runs a program's forms against one document and hands the result text back to the caller. KspRun
// builds a heap, symbol table and evaluation stack, publishes them through the shared run state,
// and evaluates the forms in text order, with one read position carried from form to form. A
// raised error leaves evaluation as an ErrorCode exception, so the result copy and teardown after
// the catch serve success and error alike. The running flag guards the shared state from the first
// step to the last.
constexpr const char* kErrorResult = "#ERROR#";

// Cuts the text to fit and terminates it: "#ERROR#" into a 4-byte buffer becomes "#ER". A null or
// zero-length buffer is left alone.
void CopyOut(const std::string& text, char* out, size_t outLength)
{
    if (!out || outLength == 0)
        return;
    size_t n = std::min(text.size(), outLength - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// After an error inside a forEachEvent body the clips of the current event's track may be out of
// time order: sort them.
void SortBodyTrack(CTunemillDoc* document, int track)
{
    // The range check also rejects the -1 that bodyTrack holds before any walk has set it.
    if (!document || track < 0 || track >= 256)
        return;
    CSeq* song = document->GetSong();
    CTrack* t = song ? song->GetTrack(track) : nullptr;
    if (!t)
        return;
    CWArray<CStream*>& clips = t->GetStreams();
    for (int i = 0; i < clips.GetCount(); ++i)
        clips[i]->Sort();
}

}  // namespace

void KspSetProgramFolder(const std::string& folder)
{
    // KspRun does not reset the folder, so it stays in force for later runs until set again.
    KspState().folder = folder;
}

bool KspGetRunning()
{
    return KspState().running;
}

void KspDefinePredefined(CKspSymbolTable& table, const char* hostName, int hostValue)
{
    static const char* const kEventInts[] = {"Event.Kind", "Event.Chan", "Note.Key",   "Note.Vel",
                                             "Patch.Num",  "Patch.Bank", "Control.Num", "Control.Val",
                                             "KeyAft.Key", "KeyAft.Val", "ChanAft.Val", "Wheel.Val"};
    for (const char* name : kEventInts)
        table.Define(name, KspValue::Int(0), false);
    table.Define("Note.Dur", KspValue::Word(0), false);
    table.Define("Event.Time", KspValue::Dword(0), false);
    static const char* const kChannelKinds[] = {"NOTE", "KEYAFT", "CONTROL", "PATCH", "CHANAFT", "WHEEL"};
    // The array order carries the values: NOTE is 144 (0x90), CONTROL 176 (0xB0), WHEEL 224
    // (0xE0). These are the status bytes KspSendMidi switches on, so a program can pass the names
    // as its kind argument.
    for (int i = 0; i < 6; ++i)
        table.Define(kChannelKinds[i], KspValue::Long(144 + 16 * i), true);
    static const char* const kOtherKinds[] = {"SYSX",       "TEXT",    "LYRIC", "WAVE",     "MCI", "EXPRESSION",
                                              "HAIRPIN",    "CHORD",   "SYSXDATA", "RPN",   "NRPN"};
    // Here the value is the place in the array, SYSX 0 to NRPN 10, so new names belong at the end.
    // KspSendMidi takes 0 as system exclusive.
    for (int i = 0; i < 11; ++i)
        table.Define(kOtherKinds[i], KspValue::Long(i), true);
    table.Define("NOTHING", KspValue::Nil(), false);
    table.Define("NIL", KspValue::Nil(), false);
    CTunemillDoc* doc = table.GetDocument();
    int timebase = doc && doc->GetSong() ? doc->GetSong()->GetTimebase() : 120;
    table.Define("TIMEBASE", KspValue::Long(timebase), true);
    table.Define("VERSION", KspValue::Long(kKspVersion), true);
    table.Define("TRUE", KspValue::Long(1), true);
    table.Define("FALSE", KspValue::Long(0), true);
    // Defined last, so a host name equal to a predefined one raises the redefinition error and the
    // run ends as a failed one.
    if (hostName)
        table.Define(hostName, KspValue::Long(hostValue), false);
}

int KspRun(CTunemillDoc* document, const char* text, char* out, size_t outLength, const char* hostName,
           int* hostValue)
{
    SKspRunState& state = KspState();
    // A refused run returns before touching out or the state, which belong to the active run.
    if (state.running)
        return 0;
    state.running = true;
    IKspHost& host = IKspHost::Get();
    const SKspSettings& settings = KspGetSettings();
    KspSortBuiltins();

    // The table and stack keep using this heap, so it is made first and released last.
    auto heap = std::make_unique<CKspHeap>(static_cast<size_t>(settings.HeapInitSize), CKspHeap::kDefaultLimit);
    auto table = std::make_unique<CKspSymbolTable>(*heap, document);
    auto stack = std::make_unique<CKspEvalStack>(*heap, settings.MaxEvalStack);
    // The state pointers are not set yet, so clearing the flag is the only undo needed; the three
    // locals free themselves.
    if (!stack->IsValid()) {
        host.WarningMessage(kKspOutOfMemoryText);
        host.SetStatusText(nullptr);
        state.running = false;
        return 1;
    }
    state.heap = heap.get();
    state.table = table.get();
    state.stack = stack.get();
    state.nil = KspValue::Nil();
    state.insideBody = false;
    state.bodyTrack = -1;
    if (out && outLength > 0)
        out[0] = 0;
    std::string result;
    size_t position = 0;
    state.raising = true;
    try {
        KspDefinePredefined(*table, hostName, hostValue ? *hostValue : 0);
        // Each later form is read only if the one before it was found, so a text with one form
        // skips both the walk and the last evaluation.
        if (std::optional<std::string> first = KspReadForm(text, position, true)) {
            state.insideBody = false;
            KspValue value = KspEval(first->c_str(), *table);
            KspStoreResult(value, result, out ? outLength : 0, *table, hostName, hostValue);
            if (std::optional<std::string> body = KspReadForm(text, position, false)) {
                KspForEachEvent(body->c_str(), *table);
                if (std::optional<std::string> last = KspReadForm(text, position, false)) {
                    // Cleared again so that an error in the last form does not make the catch sort
                    // a track.
                    state.insideBody = false;
                    KspValue lastValue = KspEval(last->c_str(), *table);
                    KspStoreResult(lastValue, result, out ? outLength : 0, *table, hostName, hostValue);
                }
            }
        }
    } catch (const ErrorCode& e) {
        host.WarningMessageText(KspErrorReport(e.GetCode(), state.detail));
        stack->Clear();
        // The document comes from the table because the program may have switched documents before
        // the error.
        if (state.insideBody)
            SortBodyTrack(table->GetDocument(), state.bodyTrack);
        // Replaces whatever the first form had already stored, so the caller never gets a partial
        // result with an error.
        result = kErrorResult;
    }
    CopyOut(result, out, outLength);
    state.raising = false;
    state.insideBody = false;
    // FileNew and FileOpen may have given the run another document (and the first one may be
    // closed): only the table's is still the run's.
    if (CTunemillDoc* last = table->GetDocument(); last && last->GetSelectionHolder())
        last->GetSelectionHolder()->NotifyChanged(nullptr);
    // The shared pointers go before the objects they point to, so the state never refers to freed
    // memory.
    state.stack = nullptr;
    state.table = nullptr;
    state.heap = nullptr;
    stack.reset();
    table.reset();
    heap.reset();
    host.SetStatusText(nullptr);
    // Cleared last: a run requested during teardown is still refused.
    state.running = false;
    return 1;
}
