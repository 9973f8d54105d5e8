// staffdump: loads a song through the song loader, lays its tracks out as staff notation row by
// row, and prints per measure, staff and voice the groups and notes, as text or JSON.
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/InstrumentMap.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "notation/StaffLayout.h"
#include "platform/sys/AppPaths.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"
#include "tools/ToolArgs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a command line into a printed listing of a song's notation. main parses the options, reads
// the instrument files, loads the song and applies the overrides; then it lays the song out one
// row at a time, and CPrinter writes the measures of a row before the next row is laid out. The
// JSON output is one object written in pieces, so the printer's Begin, Measure and End must run in
// that order. The exit status is 2 for bad usage, 1 for a failure and 0 otherwise.
const char kUsage[] =
    "usage: staffdump [options] FILE\n"
    "  --json                 print JSON instead of text\n"
    "  --tracks N[,N...]      the tracks shown, in order (default: every track with notes)\n"
    "  --first M              the first measure (default 1)\n"
    "  --measures N           how many measures (default: to the song's end)\n"
    "  --width PX             the width of a row in pixels (default 2000)\n"
    "  --resolution 0..3      quarter, eighth, sixteenth or thirty-second grid (default: settings)\n"
    "  --fill 0|1  --trim 0|1 --chan-voices 0|1   the duration and voice rules (default: settings)\n"
    "  --prescan N            measures read before a row for notes still sounding (default: settings)\n"
    "  --clef TRACK=CODE      a track's clef setting (10, -2, 4, 2, 3, 127, 126, -127 automatic)\n"
    "  --drum-channel C       the General MIDI drum kit plays on MIDI channel C (1..16)\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The defaults double as "not given" marks: -1 in resolution, fill, trim, chanVoices and prescan
// keeps the stored setting. A measures value of -1 runs to the song's end, while 0 is a valid
// request for no measures. A drumChannel of 0 assigns no drum kit.
struct Options {
    bool json = false;
    std::vector<int> tracks;
    int first = 1;
    int measures = -1;
    int width = 2000;
    int resolution = -1, fill = -1, trim = -1, chanVoices = -1, prescan = -1;
    std::vector<std::pair<int, int>> clefs;
    int drumChannel = 0;
    // Points into argv, so it needs no copy and stays valid for the whole run.
    const char* file = nullptr;
};

// Returns false for a second file name, a missing or malformed value, a value out of range, an
// unknown option or no file at all. Repeating --tracks or --clef adds to the list; for the other
// options with a value the last one wins.
bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (a.rfind("--", 0) != 0) {
            if (o.file)
                return false;
            o.file = argv[i];
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* v = argv[++i];
        if (a == "--tracks") {
            std::string list = v;
            size_t at = 0;
            // The test is <= so that a trailing comma still yields an empty last item for ParseInt
            // instead of being dropped. For "1,2" the first pass takes "1" and moves to index 2;
            // the second finds no comma, takes "2" and stops.
            while (at <= list.size()) {
                size_t comma = list.find(',', at);
                std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                int n = 0;
                if (!ParseInt(item.c_str(), n))
                    return false;
                o.tracks.push_back(n);
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
        } else if (a == "--clef") {
            // The text before the first '=' is the track and the rest is the code, so "3=-2" gives
            // track 3 the code -2.
            const char* eq = std::strchr(v, '=');
            int track = 0, code = 0;
            if (!eq || !ParseInt(std::string(v, eq).c_str(), track) || !ParseInt(eq + 1, code))
                return false;
            o.clefs.emplace_back(track, code);
        } else {
            int n = 0;
            if (!ParseInt(v, n))
                return false;
            // Each range check is part of its branch condition, so a known option with a value out
            // of range falls through to the same final else as an unknown one.
            if (a == "--first" && n >= 1)
                o.first = n;
            else if (a == "--measures" && n >= 0)
                o.measures = n;
            else if (a == "--width" && n >= 1)
                o.width = n;
            else if (a == "--resolution" && n >= 0 && n <= 3)
                o.resolution = n;
            else if (a == "--fill" && (n == 0 || n == 1))
                o.fill = n;
            else if (a == "--trim" && (n == 0 || n == 1))
                o.trim = n;
            else if (a == "--chan-voices" && (n == 0 || n == 1))
                o.chanVoices = n;
            else if (a == "--prescan")
                o.prescan = n;
            else if (a == "--drum-channel" && n >= 1 && n <= 16)
                o.drumChannel = n;
            else
                return false;
        }
    }
    return o.file != nullptr;
}

// The clip's index in its track.
int ClipIndex(const CStream* clip)
{
    // The result is -1 for a null clip, for a clip without a track and for one its track does not
    // list.
    if (!clip || !clip->GetTrack())
        return -1;
    const CWArray<CStream*>& clips = clip->GetTrack()->GetStreams();
    for (int i = 0; i < clips.GetCount(); ++i)
        if (clips.GetAt(i) == clip)
            return i;
    return -1;
}

// The top bit is masked off first, since the accidental byte also carries a flag that Note tests
// on its own. The double quote code must be translated, as a raw quote would end the JSON string
// early.
std::string Accidental(uint8_t a)
{
    char c = static_cast<char>(a & 0x7F);
    if (c == '"')
        return "bb";
    if (c == ' ')
        return "n";
    return std::string(1, c);
}

// Writes one listing to standard output in either format. Every method branches on the same json
// option, and each bracket opened by one JSON branch is closed by a later one, so a change to one
// piece has to be matched in its counterpart.
class CPrinter {
public:
    CPrinter(const Options& o, CSeq* song) : m_o(o), m_song(song) {}

    void Begin(const CStaffLayout& layout)
    {
        const CStaffDoc& d = layout.Settings();
        if (m_o.json) {
            std::printf("{\"timebase\": %d, \"resolution\": %d, \"grid\": %d, \"fill\": %d, \"trim\": %d, "
                        "\"chanVoices\": %d, \"prescan\": %d,\n \"staves\": [",
                        d.timebase, d.resolution, d.gridTicks, d.fill, d.trim, d.chanSeparateVoices, GetPreScanCount());
        } else {
            std::printf("timebase %d resolution %d grid %d fill %d trim %d chan-voices %d prescan %d\n", d.timebase,
                        d.resolution, d.gridTicks, d.fill, d.trim, d.chanSeparateVoices, GetPreScanCount());
        }
        for (int i = 0; i < layout.GetTrackEntryCount(); ++i) {
            const StaffTrackEntry& e = layout.GetTrackEntry(i);
            // A track with a split pitch takes two consecutive staves and any other track takes
            // one; s is therefore the staff number across all tracks, and only staff 0 goes
            // without a leading comma.
            for (int s = e.firstStaff; s < e.firstStaff + (e.splitPitch ? 2 : 1); ++s) {
                const StaffInfo& info = layout.GetStaff(s);
                if (m_o.json)
                    std::printf("%s{\"track\": %d, \"clef\": %d, \"split\": %d, \"topLineStep\": %d}", s ? ", " : "",
                                e.track, info.clef, e.splitPitch, info.topLineStep);
                else
                    std::printf("staff %d: track %d clef %d split %d top-line step %d\n", s, e.track, info.clef,
                                e.splitPitch, info.topLineStep);
            }
        }
        if (m_o.json)
            std::printf("],\n \"measures\": [");
    }

    // Prints slot k of the row currently laid out. The slot's contents are read straight from the
    // layout, so this has to run before the next RebuildLayout.
    void Measure(const CStaffLayout& layout, int k)
    {
        const MeasureSlot& slot = layout.GetSlot(k);
        bool timeSig = slot.flags & SlotTimeSigShown;
        // The count of key signature symbols is packed into the flag word, so it is masked out and
        // shifted down. JSON prints the number; the text form only tells whether it is nonzero.
        int keyCount = (slot.flags & SlotKeySigCountMask) >> SlotKeySigCountShift;
        if (m_o.json) {
            // The comma depends on a running count rather than on k, because k starts again at 1
            // in each row while the JSON array runs on across rows.
            std::printf("%s\n  {\"measure\": %d, \"start\": %d, \"beats\": %d, \"beatLength\": %d, \"x\": %d, "
                        "\"scale\": %d, \"leadIn\": %d, \"timeSig\": %s, \"keySymbols\": %d, \"staves\": [",
                        m_measures++ ? "," : "", slot.measure, slot.startTick, slot.beats, slot.beatLength, slot.xOrigin,
                        slot.pixelsPerWhole, slot.leadIn, timeSig ? "true" : "false", keyCount);
        } else {
            std::printf("measure %d start %d %d/%d x %d scale %d lead-in %d%s%s\n", slot.measure, slot.startTick,
                        slot.beats, slot.beatLength, slot.xOrigin, slot.pixelsPerWhole, slot.leadIn,
                        timeSig ? " time-signature" : "", keyCount ? " key-signature" : "");
        }
        for (int s = 0; s < layout.GetStaffCount(); ++s) {
            if (m_o.json)
                std::printf("%s\n   {\"key\": %d, \"keyDisplay\": %d, \"voices\": [", s ? "," : "", slot.keySig[s],
                            slot.keyDisplay[s]);
            else
                std::printf("  staff %d key %d key-display %d\n", s, slot.keySig[s], slot.keyDisplay[s]);
            int vi = 0;
            for (const VoiceNode* v = slot.voices[s]; v; v = v->next, ++vi)
                Voice(v, vi);
            if (m_o.json)
                std::printf("]}");
        }
        if (m_o.json)
            std::printf("]}");
    }

    void End()
    {
        if (m_o.json)
            std::printf("\n]}\n");
    }

private:
    // Walks the linked list of groups in order. A group stores no position that is printed; its
    // place is the sum of the lengths before it, and a group without notes is a rest.
    void Voice(const VoiceNode* v, int index)
    {
        if (m_o.json)
            std::printf("%s\n    {\"channel\": %d, \"groups\": [", index ? "," : "", v->channel);
        else
            std::printf("    voice %d channel %d\n", index, v->channel);
        int at96 = 0, gi = 0;
        for (const NoteGroup* g = v->groups; g; g = g->next, ++gi) {
            // Lengths are brought to a common scale of 96 so that groups of different units can be
            // added up. A length of 12 in unit 48 gives 12 * 2 = 24, and a length of 8 in unit 32
            // gives 8 * 3 = 24.
            int len96 = g->unit == 48 ? g->length * 2 : g->length * 3;
            if (m_o.json) {
                std::printf("%s{\"at\": %d, \"length\": %d, \"unit\": %d, \"len96\": %d", gi ? ", " : "", at96,
                            g->length, g->unit, len96);
                if (!g->notes)
                    std::printf(", \"rest\": true, \"shared\": %s, \"overlap\": %d, \"restIndex\": %d",
                                g->sharedRest ? "true" : "false", g->restOverlap, g->restIndex);
                else
                    std::printf(", \"notes\": [");
            } else {
                std::printf("      at %d/96 %d/%d%s", at96, g->length, g->unit, g->notes ? ":" : " rest");
                if (!g->notes && g->sharedRest)
                    std::printf(" shared");
                if (!g->notes && g->restOverlap)
                    std::printf(" overlap %d index %d", g->restOverlap, g->restIndex);
            }
            int ni = 0;
            for (const NoteItem* n = g->notes; n; n = n->next, ++ni)
                Note(n, ni);
            // Only a group with notes opened a "notes" array above, so a rest closes just its
            // object.
            if (m_o.json)
                std::printf(g->notes ? "]}" : "}");
            else
                std::printf("\n");
            at96 += len96;
        }
        if (m_o.json)
            std::printf("]}");
    }

    // The note item holds only a clip and an event index, so key, duration and tick are looked up
    // in the clip. When no event is found, JSON shows key -1 and duration 0.
    void Note(const NoteItem* n, int index)
    {
        int32_t tick = 0;
        const CEvent* e = n->clip ? n->clip->GetEventPtr(n->event, &tick) : nullptr;
        int track = n->clip && n->clip->GetTrack() ? n->clip->GetTrack()->GetNumber() : -1;
        bool shown = !(n->accidental & AccidentalHidden);
        if (m_o.json) {
            std::printf("%s{\"step\": %d, \"acc\": \"%s\", \"shown\": %s, \"tieTo\": %s, \"tieFrom\": %s, "
                        "\"head\": %d, \"perc\": %d, \"track\": %d, \"clip\": %d, \"event\": %d, \"tick\": %d, "
                        "\"key\": %d, \"duration\": %d, \"channel\": %d}",
                        index ? ", " : "", n->step, Accidental(n->accidental).c_str(), shown ? "true" : "false",
                        n->flags & TiedToNext ? "true" : "false", n->flags & TiedFromPrevious ? "true" : "false",
                        n->flags & HeadPlacementMask, n->percussion, track, ClipIndex(n->clip), n->event, tick,
                        e ? e->GetKey() : -1, e ? e->GetDuration() : 0, n->channel);
        } else {
            // The temporary strings behind the c_str() calls live until the end of this full
            // statement, so the pointers are valid during the call. Moving one into a variable
            // beforehand would leave it dangling.
            std::printf(" %s[step %d%s%s%s%s] event %d:%d:%d", index ? "" : "", n->step,
                        shown ? (" " + Accidental(n->accidental)).c_str() : "",
                        n->flags & TiedFromPrevious ? " tie-from" : "", n->flags & TiedToNext ? " tie-to" : "",
                        n->percussion ? (" perc " + std::to_string(n->percussion)).c_str() : "", track,
                        ClipIndex(n->clip), n->event);
        }
    }

    // Held by reference, so the options must outlive the printer.
    const Options& m_o;
    CSeq* m_song;
    int m_measures = 0;
};

// The end of the song's last note or event, in ticks.
int32_t SongEnd(CSeq* song)
{
    int32_t end = 0;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        const CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                int32_t tick = 0;
                const CEvent* e = clip->GetEventPtr(i, &tick);
                // Only notes and hairpins extend past their tick; other events count as points. A
                // note at tick 960 lasting 480 gives 1440, and a song without events gives 0.
                int32_t d = e->GetType() == CEvent::Note || e->GetType() == CEvent::Hairpin ? e->GetDuration() : 0;
                end = std::max(end, tick + d);
            }
        }
    }
    return end;
}

// Stops at the first clip holding a note; a track with only other events gives false and is left
// out of the default selection.
bool HasNotes(const CTrack* track)
{
    const CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c)
        if (clips.GetAt(c)->FindFirstNote())
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o))
        return Usage();
    CSysxBankHost::InstallIfNone();
    InitInstruments();
    ReadInstrumentDefinitions(FindDataFile(MasterInsFileName));
    ReadInstrumentAssignments(FindDataFile(InstrumentMapFileName));
    CSeq* song = CSeq::Create();
    if (!song) {
        std::fprintf(stderr, "staffdump: out of memory\n");
        return 1;
    }
    std::string detail;
    int status = LoadSongFromPath(song, o.file, &detail);
    // A warning status still leaves a song to show, so only real errors end the run here.
    if (status != sfsSuccess && !IsSongFileWarning(status)) {
        std::fprintf(stderr, "staffdump: %s\n", SongReadErrorText(o.file, status, detail).c_str());
        CSeq::Destroy(song);
        return 1;
    }
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    // Without --tracks the list is filled with track numbers, which are the dictionary's keys and
    // not the positions t.
    if (o.tracks.empty())
        for (int t = 0; t < tracks.GetCount(); ++t)
            if (HasNotes(tracks.GetValueAt(t)))
                o.tracks.push_back(tracks.GetKeyAt(t));
    // Checked for all numbers before any layout work, so a bad number ends the run before anything
    // is written to standard output.
    for (int n : o.tracks)
        if (!song->GetTrack(n)) {
            std::fprintf(stderr, "staffdump: no track %d\n", n);
            CSeq::Destroy(song);
            return 1;
        }
    for (auto [track, code] : o.clefs) {
        CTrack* t = song->GetTrack(track);
        if (!t) {
            std::fprintf(stderr, "staffdump: no track %d\n", track);
            CSeq::Destroy(song);
            return 1;
        }
        t->SetStoredPair(code, 0);
    }
    if (o.drumChannel) {
        CInstrument* drums = nullptr;
        if (!GetInstruments().FindByName("General MIDI Drums", drums)) {
            std::fprintf(stderr, "staffdump: no \"General MIDI Drums\" instrument in %s\n", MasterInsFileName);
            CSeq::Destroy(song);
            return 1;
        }
        // The option counts channels from 1 and AssignInstrument takes them from 0, so channel 10
        // is passed as 9. The kit is set on the port of every track, not just the tracks shown.
        for (int t = 0; t < tracks.GetCount(); ++t)
            AssignInstrument(tracks.GetValueAt(t)->GetPort(), o.drumChannel - 1, drums);
    }

    // The stored setting is read first so that a count from the command line replaces it; the
    // other way round the stored one could win.
    ReadPreScanSetting();
    if (o.prescan != -1)
        SetPreScanCount(o.prescan);
    // Only the address matters: it is the key under which the settings are attached here and
    // detached at the end.
    static const int kView = 0;
    CStaffDoc* settings = AttachStaffDoc(&kView, song, song);
    if (o.resolution >= 0)
        settings->SetResolution(o.resolution);
    if (o.fill >= 0)
        settings->fill = static_cast<uint8_t>(o.fill);
    if (o.trim >= 0)
        settings->trim = static_cast<uint8_t>(o.trim);
    if (o.chanVoices >= 0)
        settings->chanSeparateVoices = static_cast<uint8_t>(o.chanVoices);

    int result = 0;
    {
        // The inner block makes the layout go out of scope before the settings are detached and
        // the song destroyed, both of which it was built on.
        CStaffLayout layout(song, settings);
        if (!layout.SetStaffTracks(o.tracks)) {
            std::fprintf(stderr, "staffdump: cannot make the staves\n");
            result = 1;
        } else {
            // With --first 5 --measures 3 the last measure is 5 + 3 - 1 = 7. Otherwise one tick is
            // taken off the end, so a note stopping exactly on a bar line does not pull in the
            // empty measure after it; max keeps an empty song at tick 0.
            int lastMeasure = o.measures >= 0 ? o.first + o.measures - 1
                                              : song->GetMeterKeyMap()->MeasureAt(std::max(SongEnd(song) - 1, 0));
            CPrinter printer(o, song);
            printer.Begin(layout);
            for (int first = o.first; first <= lastMeasure;) {
                // Each row starts at beat 1, tick 0 of its first measure, and the left time is set
                // before the rebuild.
                layout.SetLeftTime(song->GetMeterKeyMap()->MBTToTicks(first, 1, 0));
                if (layout.RebuildLayout(-1, first, o.width) == -2) {
                    std::fprintf(stderr, "staffdump: out of memory\n");
                    result = 1;
                    break;
                }
                // At least one measure counts as shown, even when the layout reports none, so that
                // first moves on and the loop ends.
                int shown = std::max(layout.GetLastSlot(), 1);
                // Slots count from 1, so slot k holds measure first + k - 1. If rows hold 4
                // measures and the last wanted is 6, the second row starts at 5 and prints only
                // slots 1 and 2.
                for (int k = 1; k <= shown && first + k - 1 <= lastMeasure; ++k)
                    printer.Measure(layout, k);
                first += shown;
            }
            // Runs after a failed rebuild as well, so the JSON brackets are closed even when the
            // result is 1.
            printer.End();
        }
    }
    DetachStaffDoc(&kView);
    CSeq::Destroy(song);
    ExitInstruments();
    return result;
}
