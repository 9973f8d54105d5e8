// songcmd: runs edits on a song from the command line, for checks from outside the program
// (docs/songcmd.md). The options run in the order given, on one song document.
#include "EffectOptions.h"
#include "FilterOptions.h"
#include "KspOption.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/ImportWaveFile.h"
#include "editing/Command.h"
#include "editing/ClipboardSong.h"
#include "editing/CommandRegistry.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/CloneTrack.h"
#include "editing/EditMessages.h"
#include "editing/EvtFilter.h"
#include "editing/InsertBankPatch.h"
#include "editing/InsertEvent.h"
#include "editing/SortTracks.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoDupeAndSwap.h"
#include "engine/EngineAudBridge.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"
#include "platform/sys/File.h"
#include "settings/UserPath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Returns 2, the exit status for a bad command line; a failed option or load gives 1.
int Usage()
{
    std::fprintf(stderr,
                 "usage: songcmd IN [--select TRACKS[:FROM-THRU]] [--do COMMAND[:ARG,...]] [--touch TRACK]\n"
                 "               [--insert TRACK:TIME:KEY:VELOCITY:DURATION] [--undo N] [--redo N] [--history]\n"
                 "               [--render-clipboard FORMAT:OUT] [--load-clipboard FILE] [--filter NAME:ARGS]\n"
                 "               [--filter-select on|off] [--search first|next] [--select-by-time FROM-THRU]\n"
                 "               [--groove-folder DIR] [--current TRACK] [--bank-patch METHOD:BANK:PATCH]\n"
                 "               [--clone EVENTS:PROPERTIES:TO] [--sort KEY:ORDER] [--ksp FILE] [--ksp-text TEXT]\n"
                 "               [--audio-folder DIR] [--stereo-split on|off] [--import-wave TRACK:TIME:FILE]\n"
                 "               [--midi-effect PLUGIN[;NAME=VALUE...]] [--audio-effect PLUGIN[;NAME=VALUE...]]\n"
                 "               [--export-audio DIR] [--save OUT] [--reopen] [--keep-going] ...\n");
    return 2;
}

// Returns false so that an option can print and fail in one statement, as in `return Fail(...)`.
bool Fail(const std::string& message)
{
    std::fprintf(stderr, "songcmd: %s\n", message.c_str());
    return false;
}

// Keeps empty parts and returns at least one, so callers may read parts[0] without a test. "a,,b"
// gives three parts and "" gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Takes a whole decimal number within low to high, both included. `value` may be written even when
// the result is false, so callers use it only after success.
bool ParseInt(const std::string& text, long low, long high, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == 0 && value >= low && value <= high;
}

// Ticks, or measure:beat:tick (also written measure.beat.tick) with the song's meter.
bool ParseTime(CSeq* song, const std::string& text, int32_t& ticks)
{
    long value;
    // A plain number is tried first and means ticks, so 5 is tick 5 and not measure 5.
    if (ParseInt(text, 0, CEvent::MaxTime, value)) {
        ticks = static_cast<int32_t>(value);
        return true;
    }
    // A dot anywhere makes the dot the separator. 2:3 and 2.3.0 both mean measure 2, beat 3, tick
    // 0, since the tick may be left out; 1.2:3 fails because "2:3" is not a number.
    std::vector<std::string> parts = Split(text, text.find('.') != std::string::npos ? '.' : ':');
    long m, b, t = 0;
    if (parts.size() < 2 || parts.size() > 3 || !ParseInt(parts[0], 1, 100000, m) || !ParseInt(parts[1], 1, 1000, b) ||
        (parts.size() == 3 && !ParseInt(parts[2], 0, 100000, t)))
        return false;
    ticks = song->GetMeterKeyMap()->MBTToTicks(static_cast<int>(m), static_cast<int>(b), static_cast<int>(t));
    // A negative result from the meter map is refused as a time.
    return ticks >= 0;
}

// Replaces the selection. 1-3,7:0-1920 selects tracks 1, 2, 3 and 7 and then limits them to ticks
// 0 to 1920. The first colon ends the track list, so the times after it may be written with colons
// too, as in all:1:1-2:1.
bool Select(CTunemillDoc& doc, const std::string& value)
{
    CSeq* song = doc.GetSong();
    CTrkEvtSelection* selection = doc.GetSelection();
    size_t colon = value.find(':');
    std::string tracks = value.substr(0, colon);
    // Clearing comes first, so the result does not depend on what an earlier option selected.
    selection->SelectNone();
    if (tracks == "all") {
        selection->SelectAll();
    } else {
        for (const std::string& part : Split(tracks, ',')) {
            std::vector<std::string> ends = Split(part, '-');
            long first, last;
            // `first` is parsed before it serves as the lower bound for the end, so 3-1 is
            // refused. A single number is its own end.
            if (ends.size() > 2 || !ParseInt(ends[0], 0, 255, first) ||
                !ParseInt(ends.size() == 2 ? ends[1] : ends[0], first, 255, last))
                return Fail("bad track list \"" + tracks + "\"");
            for (long n = first; n <= last; ++n) {
                if (!song->GetTrack(static_cast<int>(n)))
                    return Fail("no track " + std::to_string(n));
                selection->SelectTrack(static_cast<int>(n), true);
            }
        }
    }
    if (colon != std::string::npos) {
        std::string range = value.substr(colon + 1);
        size_t dash = range.find('-');
        int32_t from, thru;
        if (dash == std::string::npos || !ParseTime(song, range.substr(0, dash), from) ||
            !ParseTime(song, range.substr(dash + 1), thru) || thru < from)
            return Fail("bad time range \"" + range + "\"");
        selection->SelectTimeRange(from, thru);
    }
    // Sent once, after both the tracks and the time range are in place, so a listener does not see
    // a half-made selection.
    doc.GetSelectionHolder()->NotifyChanged(nullptr);
    return true;
}

// The text of the warning a command gave, for its failure message.
std::string WarningText(const std::string& otherwise)
{
    // An id of 0 means that no warning was given. The id stays until cleared, so a caller has to
    // clear it before its command runs or it would get the text of an older failure.
    int id = IEditMessages::LastWarning();
    const char* text = id ? GetResString(GetResourceModule(), id) : nullptr;
    return text && *text ? std::string(text) : otherwise;
}

// Runs a registered command by name, in one of two ways. A command with a script name or script
// arguments gets its arguments unparsed through RunCommandFromKsp. Any other takes each argument
// as NAME=VALUE through SetOption, is run on the selection and goes into the undo history.
bool Do(CTunemillDoc& doc, const std::string& value)
{
    IEditMessages::ClearLastWarning();
    size_t colon = value.find(':');
    std::string name = value.substr(0, colon);
    std::vector<std::string> args;
    if (colon != std::string::npos)
        args = Split(value.substr(colon + 1), ',');
    const SCommandMaker* maker = FindCommandMaker(name);
    if (!maker)
        return Fail("unknown command \"" + name + "\"");
    CCommand* command = maker->make();
    std::string error;
    // On this path the command is handed over to RunCommandFromKsp and not deleted here, whether
    // the run succeeds or not.
    if ((maker->kspName && *maker->kspName) || maker->scriptArguments) {
        if (doc.RunCommandFromKsp(command, args, error))
            return true;
        return Fail(name + ": " + (error.empty() ? WarningText("not performed") : error));
    }
    for (const std::string& setting : args) {
        size_t eq = setting.find('=');
        // A setting the command refuses stops everything before Do, so no command runs with only
        // part of its settings. The command's own error text is preferred to the general one.
        if (eq == std::string::npos || !command->SetOption(setting.substr(0, eq), setting.substr(eq + 1), error)) {
            delete command;
            return Fail(name + ": " + (error.empty() ? "bad setting \"" + setting + "\"" : error));
        }
    }
    // The history owns the command once Push succeeds, so it must not be deleted or used after
    // that. In every other case it still belongs to this function.
    if (command->Do(doc.GetSelection())) {
        // A run that changed nothing is done without an undo step.
        if (command->CanUndo() && doc.GetUndoHistory().Push(command))
            return true;
        // A command still in its new state did nothing to the song, so it counts as success and is
        // dropped.
        if (command->GetState() == undoStateNew) {
            delete command;
            return true;
        }
    }
    delete command;
    return Fail(name + ": " + WarningText("not performed"));
}

// A duplicate-and-swap of one track with its clips that changes nothing.
bool Touch(CTunemillDoc& doc, const std::string& value)
{
    long number;
    // A bad number and a missing track both give null here and share one message.
    CTrack* track = ParseInt(value, 0, 255, number) ? doc.GetSong()->GetTrack(static_cast<int>(number)) : nullptr;
    if (!track)
        return Fail("no track \"" + value + "\"");
    CUndoDupeAndSwap* action = CUndoDupeAndSwap::CreateForTrack(16624, doc.GetSelection(), track, nullptr);
    // A successful CommitAndPush leaves the action with the undo history; only a failed one is
    // deleted here. Deleting null does nothing, which covers an action that could not be created.
    if (!action || !action->CommitAndPush()) {
        delete action;
        return Fail("touch " + value + ": not performed");
    }
    return true;
}

// One note into the first clip of a track, as the views insert events.
bool Insert(CTunemillDoc& doc, const std::string& value)
{
    std::vector<std::string> parts = Split(value, ':');
    long number, key, velocity, duration;
    int32_t time;
    CSeq* song = doc.GetSong();
    // The parts are split at every colon, so a time given by measure needs dots:
    // 1:2.1.0:60:100:480 has five parts, while 1:2:1:0:60:100:480 has seven and fails. Velocity
    // starts at 1, not 0.
    if (parts.size() != 5 || !ParseInt(parts[0], 0, 255, number) || !ParseTime(song, parts[1], time) ||
        !ParseInt(parts[2], 0, 127, key) || !ParseInt(parts[3], 1, 127, velocity) ||
        !ParseInt(parts[4], 0, CEvent::MaxDuration, duration))
        return Fail("bad note \"" + value + "\"");
    CTrack* track = song->GetTrack(static_cast<int>(number));
    // The note goes into an existing clip, so a track without one is refused and GetAt(0) below is
    // valid.
    if (!track || track->GetStreams().IsEmpty())
        return Fail("track " + parts[0] + " has no clip");
    CStream* clip = track->GetStreams().GetAt(0);
    CEvent note;
    note.Init(CEvent::Note, time);
    note.SetKey(static_cast<int>(key));
    note.SetVelocity(static_cast<int>(velocity));
    note.SetDuration(duration);
    if (!InsertEventUndoable(clip, clip->FindTimeAfter(time), note, nullptr))
        return Fail("insert: not performed");
    return true;
}

// Insert > Wave File at a track and time, as the program's command runs it with a chosen file.
bool ImportWave(CTunemillDoc& doc, const std::string& value)
{
    // Only the first two colons split, so the file name may hold more of them: 2:1920:a:b.wav
    // imports a:b.wav. The time therefore has to be in ticks or written with dots.
    const size_t first = value.find(':'), second = first == std::string::npos ? first : value.find(':', first + 1);
    long number;
    int32_t time;
    if (second == std::string::npos || !ParseInt(value.substr(0, first), 0, 255, number) ||
        !ParseTime(doc.GetSong(), value.substr(first + 1, second - first - 1), time))
        return Fail("bad import \"" + value + "\"");
    switch (ImportWaveFile(&doc, static_cast<int>(number), time, value.substr(second + 1), -1, false)) {
    case waveImported: return true;
    case waveNothing: return Fail("import-wave: nothing imported");
    case waveCancelled: return Fail("import-wave: cancelled");
    case waveImportFailed: return Fail("import-wave: Unable to import wave file.  The audio disk may be full.");
    default: return Fail("import-wave: Out of memory.");
    }
}

// Every audio event's audio written out at the song's rate as the program's exports write it:
// DIR/T-C-E.wav for track number T, clip C of the track and event E of the clip, from 0.
bool ExportAudio(CTunemillDoc& doc, const std::string& dir)
{
    std::error_code error;
    // With an error_code the call reports failure without throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(dir, error);
    if (error)
        return Fail("export-audio: cannot make \"" + dir + "\"");
    CSeq* song = doc.GetSong();
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            const CStream* clip = track->GetStreams().GetAt(c);
            for (int e = 0; e < clip->GetEventCount(); ++e) {
                const CEvent* event = clip->GetEventPtr(e, nullptr);
                const CAudEvent* audio = event ? event->GetAudEvent() : nullptr;
                // Events without audio are skipped but still counted by e, so the numbers in the
                // file names can have gaps.
                if (!audio)
                    continue;
                // The first number is the track's own, not its place in the list. The sixth event
                // in the first clip of track 3 is written to 3-0-5.wav.
                const std::string path = dir + "/" + std::to_string(track->GetNumber()) + "-" + std::to_string(c) +
                                         "-" + std::to_string(e) + ".wav";
                // The first failure ends the export, and files already written stay.
                if (!audio->ExportRiffWave(song->GetSampleRate(), path.c_str()))
                    return Fail("export-audio: cannot write \"" + path + "\"");
            }
        }
    }
    return true;
}

// The current track, which commands act on when no track is selected.
bool SetCurrent(CTunemillDoc& doc, const std::string& value)
{
    long number;
    // Only the range is tested; whether the song has such a track is not looked at.
    if (!ParseInt(value, 0, 255, number))
        return Fail("bad track \"" + value + "\"");
    doc.SetCurrentTrack(static_cast<int>(number));
    return true;
}

// The bank/patch choice --bank-patch hands to the command in place of the dialog.
int g_bankMethod = 0, g_bank = -1, g_patch = 0;

// Called back by InsertBankPatchChange in place of a dialog and returns true as if the user had
// accepted. Its parameters leave no room for the choice, so it reads the three globals, which
// BankPatch has to set first.
bool ChooseBankPatch(CSeq*, int, CEvent& patch, int)
{
    patch.SetBankMethod(g_bankMethod);
    patch.SetBank(g_bank);
    patch.SetPatch(g_patch);
    return true;
}

bool BankPatch(CTunemillDoc& doc, const std::string& value)
{
    std::vector<std::string> parts = Split(value, ':');
    long method, bank, patch;
    // A bank of -1 is allowed as well as 0 to 16383, and it is handed on as it is.
    if (parts.size() != 3 || !ParseInt(parts[0], 0, 3, method) || !ParseInt(parts[1], -1, 16383, bank) ||
        !ParseInt(parts[2], 0, 127, patch))
        return Fail("bad bank/patch \"" + value + "\"");
    g_bankMethod = static_cast<int>(method);
    g_bank = static_cast<int>(bank);
    g_patch = static_cast<int>(patch);
    if (!InsertBankPatchChange(doc.GetSelection(), ChooseBankPatch))
        return Fail("bank/patch: not performed");
    return true;
}

// Clone of the current track: events and properties 0 or 1, the destination one-based.
bool Clone(CTunemillDoc& doc, const std::string& value)
{
    std::vector<std::string> parts = Split(value, ':');
    long events, properties, to;
    if (parts.size() != 3 || !ParseInt(parts[0], 0, 1, events) || !ParseInt(parts[1], 0, 1, properties) ||
        !ParseInt(parts[2], 1, 256, to))
        return Fail("bad clone \"" + value + "\"");
    // Cleared so that the test after a failed clone sees only this clone's warning.
    IEditMessages::ClearLastWarning();
    // The option counts destinations from 1 while the call counts from 0, so 1 to 256 becomes 0 to
    // 255.
    if (CloneCurrentTrack(&doc, events != 0, properties != 0, static_cast<int>(to - 1)))
        return true;
    if (IEditMessages::LastWarning() == CCloneTrack::kNonEmptyTrack)
        return Fail("clone: Cannot clone events to a non-empty track.");
    return Fail("clone: not performed");
}

// Sort of the tracks: key 0 name .. 6 channel, order 0 descending or 1 ascending.
bool Sort(CTunemillDoc& doc, const std::string& value)
{
    std::vector<std::string> parts = Split(value, ':');
    long key, order;
    // The first and last enum values serve as the bounds, so the check follows the enums as long
    // as these stay the lowest and highest.
    if (parts.size() != 2 || !ParseInt(parts[0], sortByName, sortByChannel, key) ||
        !ParseInt(parts[1], sortDescending, sortAscending, order))
        return Fail("bad sort \"" + value + "\"");
    if (!SortTracksBy(&doc, static_cast<int>(key), static_cast<int>(order)))
        return Fail("sort: not performed");
    return true;
}

bool Step(CTunemillDoc& doc, const std::string& count, bool undo)
{
    long n;
    if (!ParseInt(count, 0, 1000000, n))
        return Fail("bad count \"" + count + "\"");
    // Steps already taken are kept when one fails: --undo 3 with two steps in the history undoes
    // both and then fails with "nothing to undo after 2". A count of 0 succeeds and does nothing.
    for (long i = 0; i < n; ++i)
        if (!(undo ? doc.GetUndoHistory().Undo() : doc.GetUndoHistory().Redo()))
            return Fail(std::string(undo ? "nothing to undo" : "nothing to redo") + " after " + std::to_string(i));
    return true;
}

void PrintHistory(CTunemillDoc& doc)
{
    std::vector<std::string> lines;
    doc.GetUndoHistory().GetHistoryLines(lines);
    // The line at this index gets a star; the others get two spaces, which keeps the texts
    // aligned.
    int current = doc.GetUndoHistory().GetCurrentLine();
    for (size_t i = 0; i < lines.size(); ++i)
        std::printf("%s%s\n", static_cast<int>(i) == current ? "* " : "  ", lines[i].c_str());
}

// Ignores case in the text only, so SONG.MID ends with ".mid". The suffix has to be given in lower
// case or it can never match.
bool EndsWith(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

bool Save(CTunemillDoc& doc, const std::string& path, int loadedKind)
{
    CSeq* song = doc.GetSong();
    // The extension picks the kind of file, and the kind loaded at the start picks the MIDI
    // format. A song that came from a format 0 file stays format 0 as .mid or .rmi, while one from
    // a project is written as format 1. Using the loaded kind keeps one --save from affecting the
    // next, since each changes the song's kind.
    bool format0 = loadedKind == CSeq::Smf0 || loadedKind == CSeq::Riff0;
    int kind;
    if (EndsWith(path, ".sqp"))
        kind = CSeq::ProjectFile;
    else if (EndsWith(path, ".mid") || EndsWith(path, ".midi"))
        kind = format0 ? CSeq::Smf0 : CSeq::Smf1;
    else if (EndsWith(path, ".rmi"))
        kind = format0 ? CSeq::Riff0 : CSeq::Riff1;
    else
        return Fail("unknown kind of file \"" + path + "\" (.sqp, .mid, .midi or .rmi)");
    song->SetFileKind(kind);
    int status = SaveSongToPath(song, path);
    if (status != sfsSuccess)
        return Fail(SongWriteErrorText(path, status));
    return true;
}

// Writes the clipboard song in one of its formats, as a drag to another program gets it.
bool RenderClipboard(const std::string& value)
{
    // The last colon splits, so the output path cannot hold one.
    size_t colon = value.rfind(':');
    if (colon == std::string::npos)
        return Fail("bad clipboard rendering \"" + value + "\" (FORMAT:OUT)");
    std::string name = value.substr(0, colon), path = value.substr(colon + 1);
    int format = ClipboardFormatByName(name.c_str());
    if (!format)
        return Fail("unknown clipboard format \"" + name + "\"");
    // The format and the clipboard are checked before the output file is opened.
    if (!CClipboardSong::Get().HasData())
        return Fail("the clipboard is empty");
    CSafeSaveFile file;
    if (!file.Open(path))
        return Fail("cannot write \"" + path + "\"");
    bool ok = false;
    try {
        // Commit runs only when Render succeeded. An exception counts as failure too, so every way
        // out of the block leads either to a commit or to the Abort below.
        ok = CClipboardSong::Get().Render(format, file) && file.Commit();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        file.Abort();
        return Fail("cannot render the clipboard as \"" + name + "\"");
    }
    return true;
}

// Fills the clipboard from a song file, as a file dropped from elsewhere does.
bool LoadClipboard(CTunemillDoc& doc, const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return Fail("cannot open \"" + path + "\"");
    if (!CClipboardSong::Get().LoadFromFile(file, doc.GetSong()))
        return Fail("cannot load \"" + path + "\" into the clipboard");
    return true;
}

// After a failure the run goes on at the next --reopen.
bool g_keepGoing = false;

// From the option at argv[i] on, past the next --reopen (true), or to the end (false).
bool SkipToReopen(int argc, char** argv, int& i)
{
    // Steps over options together with their values, so a value that happens to read --reopen is
    // not taken for the option. It relies on i standing at an option, which RunOptions ensures
    // when it fails.
    while (i < argc) {
        const std::string option = argv[i++];
        if (option == "--reopen")
            return true;
        // These two and --reopen are the options without a value. A new one has to be added here
        // as well as in RunOptions, or the skipping would get out of step.
        if (option != "--history" && option != "--keep-going")
            ++i;  // the option's value
    }
    return false;
}

// How a run of options ended.
enum class EOptionsEnd { done, reopen, failed, usage };

// Runs the options from argv[i] on, up to the end, a --reopen or a failure (i then after it).
EOptionsEnd RunOptions(CTunemillDoc& doc, int loadedKind, int argc, char** argv, int& i)
{
    // `i` belongs to main, so the position reached is still known after the return. Options
    // without a value are dealt with first, and all others take the next argument.
    for (; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--history") {
            PrintHistory(doc);
            continue;
        }
        if (option == "--reopen") {
            // The return skips the loop's own step. Without this, main would meet the same
            // --reopen again in each round and never finish.
            ++i;
            return EOptionsEnd::reopen;
        }
        if (option == "--keep-going") {
            // Takes effect from here on and lasts over later reopens; a failure before it still
            // ends the run.
            g_keepGoing = true;
            continue;
        }
        // An option with no argument after it ends the run with the usage text, even if its name
        // is known. The options before it have already run.
        if (i + 1 >= argc)
            return EOptionsEnd::usage;
        std::string value = argv[++i];
        bool ok = true;  // the options that only set something cannot fail
        bool handled = false;
        // The three handlers are asked in turn until one sets handled. `optionOk` counts only
        // then, because a handler also returns false for an option that is not its own.
        bool optionOk = RunFilterOption(doc, option, value, handled);
        if (!handled)
            optionOk = RunKspOption(doc, option, value, handled);
        if (!handled)
            optionOk = RunEffectOption(doc, option, value, handled);
        if (handled)
            ok = optionOk;
        else if (option == "--select")
            ok = Select(doc, value);
        else if (option == "--do")
            ok = Do(doc, value);
        else if (option == "--touch")
            ok = Touch(doc, value);
        else if (option == "--import-wave")
            ok = ImportWave(doc, value);
        else if (option == "--audio-folder")
            CAudStore::SetFolder(value);
        else if (option == "--stereo-split")
            SetStereoSplit(value == "on");
        else if (option == "--insert")
            ok = Insert(doc, value);
        else if (option == "--bank-patch")
            ok = BankPatch(doc, value);
        else if (option == "--clone")
            ok = Clone(doc, value);
        else if (option == "--sort")
            ok = Sort(doc, value);
        else if (option == "--current")
            ok = SetCurrent(doc, value);
        else if (option == "--undo")
            ok = Step(doc, value, true);
        else if (option == "--redo")
            ok = Step(doc, value, false);
        else if (option == "--render-clipboard")
            ok = RenderClipboard(value);
        else if (option == "--load-clipboard")
            ok = LoadClipboard(doc, value);
        else if (option == "--export-audio")
            ok = ExportAudio(doc, value);
        else if (option == "--save")
            ok = Save(doc, value, loadedKind);
        else
            return EOptionsEnd::usage;
        if (!ok) {
            // The return skips the loop's step here as well, so i moves past the failed option's
            // value for SkipToReopen.
            ++i;  // at the next option
            return EOptionsEnd::failed;
        }
    }
    return EOptionsEnd::done;
}

} // namespace

int main(int argc, char** argv)
{
    // The first argument has to be the song file, so an option in its place gives the usage text.
    if (argc < 2 || argv[1][0] == '-')
        return Usage();
    CSysxBankHost::InstallIfNone();
    // The songs keep their audio engine's document in step, as in the program without audio
    // devices: Mixdown and the effects find the audio tracks there.
    CEngineAudBridge::Install();
    // Imported audio goes to the user's audio folder, as in the program.
    CAudStore::SetFolder(CUserPath(0, "WavFileFolder").GetPath());
    // Each --reopen starts again from the file: a new document, an empty clipboard and the event
    // filters as at start, so that one start of the tool can do the work of several.
    bool failed = false;
    // The loop has no step of its own: RunOptions and SkipToReopen move i forward, starting at 2,
    // just after the song file. Each round loads the file afresh, so a round after a --save to
    // that same path starts from the saved song.
    for (int i = 2;;) {
        CTunemillDoc doc(CUndoHistory::kDefaultMaximum);
        CSeq* song = CSeq::Create();
        if (!song)
            return Fail("out of memory"), 1;
        std::string detail;
        int status = LoadSongFromPath(song, argv[1], &detail);
        // A warning from the loader is accepted; only real errors end the run.
        if (status != sfsSuccess && !IsSongFileWarning(status)) {
            // Until ReplaceSong hands the song to the document it belongs to this function, so a
            // failed load has to destroy it here.
            CSeq::Destroy(song);
            return Fail(SongReadErrorText(argv[1], status, detail)), 1;
        }
        // Taken now because a later --save changes the kind stored in the song.
        const int loadedKind = song->GetFileKind();
        doc.ReplaceSong(song);
        const EOptionsEnd end = RunOptions(doc, loadedKind, argc, argv, i);
        // The clipboard song is released before the document, as the program does at exit.
        CClipboardSong::Get().Clear();
        if (end == EOptionsEnd::usage)
            return Usage();
        if (end == EOptionsEnd::failed) {
            failed = true;
            // Without --keep-going the first failure ends the run. With it, i is moved past the
            // next --reopen and the loop starts a new round; if there is none left, the run ends
            // with 1.
            if (!g_keepGoing || !SkipToReopen(argc, argv, i))
                return 1;
        } else if (end == EOptionsEnd::done) {
            // A failure in an earlier round still gives exit status 1 when the later rounds went
            // well.
            return failed ? 1 : 0;
        }
        ResetEvtFilters(-1, 1);
    }
}
