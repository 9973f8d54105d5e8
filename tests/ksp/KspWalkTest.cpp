// forEachEvent through the document: the whole song selected, the program run as the user runs
// it, the events read back from the song, one undo step or none.
#include "KspFixture.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoAction.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "support/TrackEvents.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The defaults let a test name only time and key: Note(0, 60) reads back through Describe as
// "0:N60/100/60".
CEvent Note(int32_t time, int key, int channel = 0, int velocity = 100, int duration = 60)
{
    CEvent e;
    e.Init(CEvent::Note, time);
    e.SetKey(key);
    e.SetVelocity(velocity);
    e.SetDuration(duration);
    e.SetChannel(channel);
    return e;
}

// What a and b mean depends on the type: number and value for a controller, patch and bank for a
// patch, while a wheel uses a alone. Other types get only time and channel.
CEvent Make(int type, int32_t time, int channel, int a, int b = 0)
{
    CEvent e;
    e.Init(type, time);
    e.SetChannel(channel);
    if (type == CEvent::Control) {
        e.SetParamNumber(a);
        e.SetValue(b);
    } else if (type == CEvent::Patch) {
        e.SetPatch(a);
        e.SetBank(b);
    } else if (type == CEvent::Wheel) {
        // Tests write the wheel as a signed offset from the centre, and the event stores it from
        // 0: -8192 is stored as 0 and 8191 as 16383. Describe subtracts the same 8192.
        e.SetWheelValue(a + 8192);
    }
    return e;
}

CEvent Text(int32_t time, const char* text)
{
    CEvent e;
    e.InitText(CEvent::Text, text);
    e.SetTime(time);
    return e;
}

// Turns an event into a short text so that a whole track can be compared as one string and a
// failure shows every difference. The channel is added only when it is not 0, as in
// "120:N61/100/60c1"; a kind without a case of its own gives "K" and its type number.
std::string Describe(const CEvent& e)
{
    std::string s = std::to_string(e.GetTime()) + ":";
    switch (e.GetType()) {
    case CEvent::Note:
        s += "N" + std::to_string(e.GetKey()) + "/" + std::to_string(e.GetVelocity()) + "/" +
             std::to_string(e.GetDuration());
        break;
    case CEvent::Control: s += "C" + std::to_string(e.GetParamNumber()) + "=" + std::to_string(e.GetValue()); break;
    case CEvent::Patch: s += "P" + std::to_string(e.GetPatch()) + "b" + std::to_string(e.GetBank()); break;
    case CEvent::Wheel: s += "W" + std::to_string(e.GetWheelValue() - 8192); break;
    case CEvent::Text: s += "T'" + std::string(e.GetText() ? e.GetText() : "") + "'"; break;
    default: s += "K" + std::to_string(e.GetType()); break;
    }
    if (e.HasChannel() && e.GetChannel() != 0)
        s += "c" + std::to_string(e.GetChannel());
    return s;
}

class KspWalkTest : public KspFixture {
protected:
    // An existing track is reused, so a second call with the same number adds another clip to that
    // track and does not replace the first. The events are appended in the order given.
    CStream* AddClip(int number, const std::vector<CEvent>& events)
    {
        CTrack* track = song->GetTrack(number);
        if (!track)
            track = CTrack::Create(song, number);
        CStream* clip = CStream::Create(track, 16, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        return clip;
    }
    // Every clip of the track in brackets, its events in stored order.
    std::string Track(int number)
    {
        std::string s;
        CTrack* track = song->GetTrack(number);
        // A missing track reads as "none", which keeps it apart from a track without clips, whose
        // text is empty.
        if (!track)
            return "none";
        for (CStream* clip : ClipsOnTrack(track)) {
            s += "[";
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                CEvent e;
                clip->GetEvent(e, i);
                s += (i ? " " : "") + Describe(e);
            }
            s += "]";
        }
        return s;
    }
    // Selecting comes first because the program walks the selection. Tests that need a narrower or
    // an empty selection call Run themselves.
    std::string RunOnAll(const std::string& program)
    {
        doc->GetSelection()->SelectAll();
        return Run(program);
    }
    std::string HistoryTop()
    {
        CUndoHistory& history = doc->GetUndoHistory();
        return history.GetCount() ? history.GetAt(history.GetCount() - 1)->GetName() : "<none>";
    }
};

// One program run on a fresh copy of the same six events, with everything it may leave behind: the
// result text, the error report and the track.
struct WalkCase {
    const char* program;
    const char* result;
    const char* report;  // "" for none
    const char* after;   // track 0 after the run; null: as before
};

TEST_F(KspWalkTest, TheBodySeesAndChangesEveryField)
{
    const std::string before =
        "[0:N60/100/60 120:N61/100/60c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']";
    // A program has three forms: the first runs once before the walk, the second once for each
    // visited event, the third once after it. The result joins the values of the first and the
    // third, so "(long n 0)", a counting body and "n" give "0 6 " for six visits, and two beeps
    // give "NILNIL".
    const WalkCase cases[] = {
        {"(beep)\n(if (== Event.Kind NOTE) (+= Note.Key 12))\n(beep)", "NILNIL", "",
         "[0:N72/100/60 120:N73/100/60c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        // An event moved before others: the clip is in time order again.
        {"(beep)\n(if (== Event.Kind WHEEL) (= Event.Time 50))\n(beep)", "NILNIL", "",
         "[0:N60/100/60 50:W-8192c3 120:N61/100/60c1 200:C7=100 300:P5b-1 500:T'hi']"},
        // A negative time gives 0.
        {"(beep)\n(if (== Event.Kind NOTE) (-= Event.Time 1000))\n(beep)", "NILNIL", "",
         "[0:N60/100/60 0:N61/100/60c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        // A note turned controller takes the controller fields from before: the first form's.
        {"(do (= Control.Num 11) (= Control.Val 99))\n(if (== Event.Kind NOTE) (= Event.Kind CONTROL))\n(beep)", "99 NIL",
         "", "[0:C11=99 120:C11=99c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        {"(beep)\n(if (== Event.Kind WHEEL) (+= Wheel.Val 16383))\n(beep)", "NILNIL", "",
         "[0:N60/100/60 120:N61/100/60c1 200:C7=100 300:P5b-1 400:W8191c3 500:T'hi']"},
        {"(beep)\n(if (== Event.Kind PATCH) (do (= Patch.Bank 16383) (++ Patch.Num) (= Event.Chan 18)))\n(beep)", "NILNIL",
         "", "[0:N60/100/60 120:N61/100/60c1 200:C7=100 300:P6b16383c2 400:W-8192c3 500:T'hi']"},
        // A text event binds its time and kind only, and takes nothing else back.
        {"(beep)\n(if (== Event.Kind TEXT) (do (= Event.Chan 5) (= Note.Key 1)))\n(format Event.Kind Event.Chan Note.Key)",
         "NIL1 5 1 ", "", nullptr},
        {"(beep)\n(if (== Event.Kind TEXT) (insert 600 2 PATCH 9))\n(beep)", "NILNIL", "",
         "[0:N60/100/60 120:N61/100/60c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi' 600:P9b-1c2]"},
        // Inserted events are not visited: six visits, two controllers.
        {"(long n 0)\n(do (++ n) (if (== Event.Kind NOTE) (insert (+ Event.Time Note.Dur) Event.Chan CONTROL 64 0)))\nn",
         "0 6 ", "",
         "[0:N60/100/60 60:C64=0 120:N61/100/60c1 180:C64=0c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        // Delete twice: the event that moved into the place goes too and is not visited.
        {"(long n 0)\n(do (++ n) (if (== Event.Time 0) (do (delete) (delete))))\nn", "0 5 ", "",
         "[200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        // The index is the event's place as if every delete had been made at once.
        {"(long s 0)\n(do (+= s (index)) (if (== Event.Kind NOTE) (delete)))\ns", "0 6 ", "",
         "[200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        // A field removed with undef is not written back.
        {"(undef Note.Vel)\n(if (== Event.Kind NOTE) (++ Note.Key))\n(beep)", "NILNIL", "",
         "[0:N61/100/60 120:N62/100/60c1 200:C7=100 300:P5b-1 400:W-8192c3 500:T'hi']"},
        // Fields of other kinds are not checked.
        {"(beep)\n(if (== Event.Kind CONTROL) (= Note.Vel 128))\n(beep)", "NILNIL", "", nullptr},
        // Errors discard the whole walk.
        {"(beep)\n(if (== Event.Kind NOTE) (= Note.Vel 128))\n(beep)", "#ERROR#",
         "KSP Error 014:\n  Value out of range\nNote.Vel", nullptr},
        {"(beep)\n(if (== Event.Kind WHEEL) (= Wheel.Val 8192))\n(beep)", "#ERROR#",
         "KSP Error 014:\n  Value out of range\nWheel.Val", nullptr},
        {"(beep)\n(if (== Event.Kind PATCH) (= Patch.Bank -2))\n(beep)", "#ERROR#",
         "KSP Error 014:\n  Value out of range\nPatch.Bank", nullptr},
        {"(beep)\n(if (== Event.Kind NOTE) (= Event.Kind 77))\n(beep)", "#ERROR#",
         "KSP Error 014:\n  Value out of range\nEvent.Kind", nullptr},
        {"(beep)\n(if (== Event.Kind NOTE) (= Event.Time 16777216))\n(beep)", "#ERROR#",
         "KSP Error 014:\n  Value out of range\nEvent.Time", nullptr},
        {"(beep)\n(insert 16777216 0 NOTE 60 1 1)\n(beep)", "#ERROR#", "KSP Error 014:\n  Value out of range\n16777216",
         nullptr},
        {"(beep)\n(insert 0 0 SYSX 1)\n(beep)", "#ERROR#", "KSP Error 014:\n  Value out of range\nEvent.Kind", nullptr},
        {"(beep)\n(insert 0 0 NOTE 60 1)\n(beep)", "#ERROR#", "KSP Error 003:\n  Wrong number of arguments", nullptr},
        {"(beep)\n(forEachEvent (beep))\n(beep)", "#ERROR#",
         "KSP Error 016:\n  Not valid in (forEachEvent), or, body expression\nforEachEvent", nullptr},
        // Commands are refused inside a body: their swap would be overwritten by the walk's.
        {"(beep)\n(EditPasteToTrack 1 2 3 4 5 6 7 8)\n(beep)", "#ERROR#",
         "KSP Error 016:\n  Not valid in (forEachEvent), or, body expression\nEditPasteToTrack", nullptr},
        {"(beep)\n(EditTranspose40 1 0)\n(beep)", "#ERROR#",
         "KSP Error 016:\n  Not valid in (forEachEvent), or, body expression\nEditTranspose40", nullptr},
        {"(beep)\n(do (delete) (exit))\n(beep)", "#ERROR#", "KSP Error 021:\n  Program called (exit)", nullptr},
        {"(index)", "#ERROR#", "KSP Error 015:\n  Valid only in (forEachEvent), or, body expression\n(index)", nullptr},
    };
    for (const WalkCase& c : cases) {
        // The song belongs to the document, so the pointer is cleared before the old document is
        // destroyed and taken anew from its successor. A fresh document also starts each case with
        // an empty history.
        song = nullptr;
        doc = std::make_unique<CTunemillDoc>(16);
        song = doc->GetSong();
        AddClip(0, {Note(0, 60), Note(120, 61, 1), Make(CEvent::Control, 200, 0, 7, 100), Make(CEvent::Patch, 300, 0, 5, -1),
                    Make(CEvent::Wheel, 400, 3, -8192), Text(500, "hi")});
        // Checks the starting text itself, since rows without an expected track and the undo check
        // below both compare against it.
        ASSERT_EQ(Track(0), before);
        EXPECT_EQ(RunOnAll(c.program), c.result) << c.program;
        if (*c.report)
            EXPECT_EQ(Report(), c.report) << c.program;
        else if (std::string(c.result) != "#ERROR#")
            EXPECT_EQ(Report(), "") << c.program;
        EXPECT_EQ(Track(0), c.after ? c.after : before) << c.program;
        // A finished walk makes exactly one step even when it changed nothing, as in the row that
        // sets Note.Vel on a controller. A failed one makes none.
        bool failed = std::string(c.result) == "#ERROR#";
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), failed ? 0 : 1) << c.program;
        if (!failed) {
            EXPECT_EQ(HistoryTop(), "KSP (forEachEvent)");
            // One undo has to bring back moved, deleted and inserted events together, in their old
            // order.
            ASSERT_TRUE(doc->GetUndoHistory().Undo());
            EXPECT_EQ(Track(0), before) << c.program;
        }
        // The reports are kept by the host and not by the document, so they would otherwise carry
        // over into the next case.
        host.reports.clear();
    }
}

TEST_F(KspWalkTest, DeletingEveryEventOfAClipRemovesTheClip)
{
    AddClip(0, {Note(0, 60)});
    AddClip(1, {Note(0, 60), Note(10, 61)});
    AddClip(1, {Note(500, 62)});
    // Only track 1 is selected. The note at time 0 on track 0 also meets the condition of the body
    // and must survive because it is never visited.
    doc->GetSelection()->SelectTrack(1, true);
    EXPECT_EQ(Run("(beep)\n(if (< Event.Time 100) (delete))\n(beep)"), "NILNIL");
    EXPECT_EQ(Track(0), "[0:N60/100/60]");
    // The first clip loses both its notes and disappears; were it kept empty, the text would begin
    // with "[]".
    EXPECT_EQ(Track(1), "[500:N62/100/60]");
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // Undo restores the removed clip in its old place, ahead of the one at 500.
    EXPECT_EQ(Track(1), "[0:N60/100/60 10:N61/100/60][500:N62/100/60]");
}

TEST_F(KspWalkTest, LinkedClipsShareTheirEditsOnce)
{
    CStream* clip = AddClip(0, {Note(0, 60), Note(10, 61), Note(20, 62), Note(30, 63)});
    // A linked clone has its events in common with the original. It starts at 1000, so the shared
    // note at 20 also shows at 1020.
    CStream* linked = CStream::Clone(clip, song->GetTrack(0), CStream::CloneLinked);
    ASSERT_NE(linked, nullptr);
    ASSERT_TRUE(linked->SetListed(true));
    ASSERT_TRUE(linked->SetStartTime(1000));
    // Both clips are selected, yet n ends at 4 and not 8: a shared event is visited once. A second
    // visit would also raise key 62 to 86 instead of 74.
    EXPECT_EQ(RunOnAll("(long n 0)\n(do (++ n) (if (!= Note.Key 62) (delete) (+= Note.Key 12)))\nn"), "0 4 ");
    EXPECT_EQ(Track(0), "[20:N74/100/60][1020:N74/100/60]");
}

TEST_F(KspWalkTest, AnEmptySelectionRunsTheBodyNeverAndStillMakesAStep)
{
    AddClip(0, {Note(0, 60)});
    // Nothing is selected, so the body never counts, but the first and third forms still run and
    // each gives 0.
    EXPECT_EQ(Run("(long n 0)\n(++ n)\nn"), "0 0 ");
    EXPECT_EQ(HistoryTop(), "KSP (forEachEvent)");
}

TEST_F(KspWalkTest, InsertOutsideABodyIsItsOwnStepOnTheCurrentTrack)
{
    AddClip(2, {Note(0, 60), Note(100, 61)});
    AddClip(2, {Note(1000, 62)});
    // Each insert picks a clip by its time: 900 goes into the clip that began at 1000 and now
    // begins with it, 50 goes between the two notes of the first clip.
    EXPECT_EQ(Run("(do (SetCurrentTrack 2) (insert 900 4 NOTE 64 90 30) (insert 50 0 PATCH 3 7) (GetCurrentTrack))"),
              "2 ");
    EXPECT_EQ(Track(2), "[0:N60/100/60 50:P3b7 100:N61/100/60][900:N64/90/30c4 1000:N62/100/60]");
    // Outside a walk nothing groups the inserts, so two calls leave two steps.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 2);
    // A track without a clip gets one.
    EXPECT_EQ(Run("(do (insert 10 0 WHEEL -1) (SetCurrentTrack 5) (insert 10 0 WHEEL -1) (GetCurrentTrack))"), "5 ");
    // The first insert of this program still lands on track 2, because the current track set by
    // the earlier run is kept between runs.
    EXPECT_EQ(Track(2), "[0:N60/100/60 10:W-1 50:P3b7 100:N61/100/60][900:N64/90/30c4 1000:N62/100/60]");
    EXPECT_EQ(Track(5), "[10:W-1]");
    // Track 256 is refused, and the report names the value itself as its detail.
    EXPECT_EQ(Run("(SetCurrentTrack 256)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 014:\n  Value out of range\n256");
}

TEST_F(KspWalkTest, MakeTimeGivesBackTheTimeThatMeasBeatAndTickSplit)
{
    // 4/4, then 3/4 from measure 3, then 6/8 from measure 5.
    CMeterKeyMap& map = *song->GetMeterKeyMap();
    // The third number is the power of two of the meter's lower figure: 2 stands for quarters, 3
    // for eighths.
    ASSERT_TRUE(map.InsertEntry(MeterKeyEntry{3, 3, 2, 0}));
    ASSERT_TRUE(map.InsertEntry(MeterKeyEntry{5, 6, 3, 0}));
    // A quarter has 120 ticks, so two 4/4 measures end at 960 and time 1000 is measure 3, beat 1,
    // tick 40. Measures and beats count from 1, ticks from 0.
    EXPECT_EQ(Run("(format (meas 0) (beat 0) (tick 0) (meas 1000) (beat 1000) (tick 1000))"), "1 1 0 3 1 40 ");
    // The times lie around the places where a split could go wrong: 119 ends the first beat, 960
    // is the first tick of 3/4, 1319 and 1320 lie on either side of a bar line, and 1739 is 59
    // ticks into measure 5, the first in 6/8, which starts at 1680.
    for (int time : {0, 119, 960, 961, 1319, 1320, 1500, 1739, 5000, 100000}) {
        std::string t = std::to_string(time);
        EXPECT_EQ(Run("(makeTime (meas " + t + ") (beat " + t + ") (tick " + t + "))"), t + " ") << time;
    }
    // Measure 0 does not exist, as the count starts at 1.
    EXPECT_EQ(Run("(makeTime 0 1 0)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 014:\n  Value out of range\n0");
}

TEST_F(KspWalkTest, AnErrorLeavesTheSavedSongByteForByte)
{
    const std::string blupi = "/usr/share/planetblupi/music/music001.mid";
    if (!std::filesystem::exists(blupi))
        GTEST_SKIP() << "the planetblupi-music-midi files are not installed";
    CSeq* loaded = CSeq::Create();
    ASSERT_EQ(LoadSongFromPath(loaded, blupi), sfsSuccess);
    // The document now holds the loaded song, so the fixture's pointer has to follow; the helpers
    // would otherwise use the song it replaced.
    doc->ReplaceSong(loaded);
    song = loaded;
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("hd-ksp-walk-cmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string untouched = (dir / "untouched.mid").string(), after = (dir / "after.mid").string();
    // Set before the first save so that both files are written as the same kind and can differ
    // only through the program.
    song->SetFileKind(CSeq::Smf1);
    ASSERT_EQ(SaveSongToPath(song, untouched), sfsSuccess);
    // Adding 100 takes a velocity above 27 past the limit of 127. Notes visited before the first
    // such one may already have been changed in the walk, and those changes must be dropped as
    // well.
    EXPECT_EQ(RunOnAll("(beep)\n(if (== Event.Kind NOTE) (+= Note.Vel 100))\n(beep)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 014:\n  Value out of range\nNote.Vel");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    ASSERT_EQ(SaveSongToPath(song, after), sfsSuccess);
    // Comparing whole files also catches differences that a text from Describe would not show.
    EXPECT_EQ(ReadWholeFile(after), ReadWholeFile(untouched));
    std::filesystem::remove_all(dir);
}

}  // namespace
