// A MIDI-effect plug-in chosen from the menu, run on the selected events through the document:
// the test plug-ins of the playback tests ("Octave Up", "Start Marker") on a real MIDI file and on
// small songs, the files saved by the program and read back by python3-mido.
#include "PlugInFixture.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "plugins/CmdMidiFilter.h"
#include "plugins/PlugInObject.h"
#include "plugins/PlugInUiHost.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TrackEvents.h"

#include <fstream>
#include <iterator>

namespace {

using plugtest::PlugInFixture;

constexpr const char* kBlupi = "/usr/share/planetblupi/music/music001.mid";

// The dialog as the user answers it: the plug-in's first parameter set (when given), then OK or
// Cancel; counts its openings.
class CAnsweringHost : public IPlugInUiHost {
public:
    bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc*) override
    {
        ++shown;
        if (param >= 0 && command.GetObject())
            command.GetObject()->SetParam(0, param);
        return ok;
    }
    bool ok = true;
    float param = -1;
    int shown = 0;
};

class MidiFilter : public PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        ASSERT_TRUE(UsePackages({}));
        ASSERT_TRUE(manager.Enumerate());
        IPlugInUiHost::Install(&host);
        doc = std::make_unique<CTunemillDoc>(10);
    }
    void TearDown() override
    {
        doc.reset();
        IPlugInUiHost::Install(nullptr);
        manager.Destroy();
        PlugInFixture::TearDown();
    }
    int IdOf(const char* name) { return plugtest::MenuCommandId(manager, name); }
    // The events of a track's clips as text, clip by clip.
    std::string Events(int number)
    {
        std::ostringstream out;
        for (CStream* clip : ClipsOnTrack(doc->GetSong()->GetTrack(number))) {
            out << "clip@" << clip->GetStartTime() << ":";
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                int32_t t = 0;
                const CEvent* e = clip->GetEventPtr(i, &t);
                out << " " << t << "/" << e->GetType() << "/" << e->GetData1() << "/" << e->GetData2();
            }
            out << "\n";
        }
        return out.str();
    }
    CStream* AddClip(int number, std::vector<CEvent> events)
    {
        CSeq* song = doc->GetSong();
        CTrack* track = song->GetTrack(number) ? song->GetTrack(number) : CTrack::Create(song, number);
        CStream* clip = CStream::Create(track, 16, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        return clip;
    }
    static CEvent Note(int32_t t, int key) { return plugtest::NoteAt(t, key); }
    static CEvent Control(int32_t t, int number, int value)
    {
        CEvent e;
        e.Init(CEvent::Control, t);
        e.SetData1(number);
        e.SetData2(value);
        return e;
    }

    CMidiPlugInManager& manager = CMidiPlugInManager::GetInstance();
    CAnsweringHost host;
    std::unique_ptr<CTunemillDoc> doc;
};

// On a real file: Octave Up over a time range of one track moves exactly the
// notes that start in it, note-ons and note-offs alike, as mido sees the saved files; one undo
// step gives the file back byte for byte. Interval 0 passes everything through: byte-identical.
TEST_F(MidiFilter, OctaveUpOnARealFileMovesTheSelectedNotesOnly)
{
    if (!std::filesystem::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_TRUE(OnOpenDocument(*doc, kBlupi));
    CSeq* song = doc->GetSong();
    // The track with the most notes, over a range in its middle.
    int number = -1, most = 0, fileTrack = 0, at = 0;
    for (int i = 0; i < song->GetTracks().GetCount(); ++i) {
        CTrack* t = song->GetTracks().GetValueAt(i);
        int notes = 0;
        for (const TrackEvent& e : EventsOnTrack(t))
            notes += e.event->GetType() == CEvent::Note;
        if (notes > most) {
            most = notes;
            number = t->GetNumber();
            fileTrack = at;
        }
        ++at;
    }
    ASSERT_GE(number, 0);
    const std::string before = home->File("before.mid"), after = home->File("after.mid"),
                      undone = home->File("undone.mid"), through = home->File("through.mid");
    ASSERT_TRUE(OnSaveDocument(*doc, before));
    const int32_t from = 20 * 480, thru = 60 * 480 - 1;
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectTrack(number, true);
    sel->SelectTimeRange(from, thru);

    ASSERT_TRUE(manager.RunCommand(IdOf("Octave Up"), doc.get()));
    EXPECT_EQ(host.shown, 1);
    ASSERT_TRUE(doc->GetUndoHistory().CanUndo()) << "one undo step";
    ASSERT_TRUE(OnSaveDocument(*doc, after));
    // Saved files hold a conductor track first.
    const std::string out = ShellOutput("/usr/bin/python3 " + hd::test::SourcePath("tests/data/plugins/midi_fx_expect.py") +
                                        " transpose " + before + " " + after + " " + std::to_string(fileTrack + 1) + " " +
                                        std::to_string(from) + " " + std::to_string(thru) + " 12");
    std::istringstream lines(out);
    std::string verdict, b, a;
    std::getline(lines, verdict);
    std::getline(lines, b);
    std::getline(lines, a);
    EXPECT_EQ(verdict, "equal") << out;
    EXPECT_EQ(b.substr(7), a.substr(6)) << "note-ons and note-offs as many as before: " << out;

    doc->GetUndoHistory().Undo();
    ASSERT_TRUE(OnSaveDocument(*doc, undone));
    EXPECT_EQ(plugtest::FileBytes(undone), plugtest::FileBytes(before)) << "undo gives the file back";

    host.param = 0;  // Octave Up moving by 0 keys: a pass-through
    ASSERT_TRUE(manager.RunCommand(IdOf("Octave Up"), doc.get()));
    ASSERT_TRUE(OnSaveDocument(*doc, through));
    EXPECT_EQ(plugtest::FileBytes(through), plugtest::FileBytes(before)) << "clip starts and equal-time order kept";
}

// Small songs for what a real file does not show: equal times keep their order through a
// pass-through, events a plug-in cannot see stay, each selected clip gets its own run, and a
// cancelled dialog or a plug-in that will not attach leaves no undo step.
TEST_F(MidiFilter, ClipsStartsOrderAndWhatThePlugInCannotSee)
{
    ASSERT_TRUE(OnNewDocument(*doc));
    CEvent text;
    text.Init(CEvent::Text, 720);
    text.SetText("kept");
    // Equal times in an order no sort would make; a text event among the selected ones, which
    // the plug-in never sees and which stays.
    AddClip(1, {Control(480, 7, 100), Control(480, 10, 64), Control(480, 1, 3), text, Note(960, 60)});
    AddClip(1, {Note(1920, 62), Note(2400, 64)});
    const std::string original = Events(1);
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectTrack(1, true);
    sel->SelectTimeRange(0, 3000);

    host.param = 0;
    ASSERT_TRUE(manager.RunCommand(IdOf("Octave Up"), doc.get()));
    EXPECT_EQ(Events(1), original) << "a pass-through changes nothing, the text event included";
    for (int i = 0; i < sel->GetStreamCount(); ++i)
        for (int k = 0; k < sel->GetStreamAt(i)->GetEventCount(); ++k)
            EXPECT_TRUE(sel->IsEventSelected(sel->GetStreamAt(i), k)) << "what came out stays selected";

    ASSERT_TRUE(manager.RunCommand(IdOf("Start Marker"), doc.get()));
    // "Start Marker" adds controller 20 at the run's start: once per clip.
    const std::string marked = Events(1);
    size_t runs = 0;
    for (size_t p = marked.find("/20/1"); p != std::string::npos; p = marked.find("/20/1", p + 1))
        ++runs;
    EXPECT_EQ(runs, 2u) << marked;
    EXPECT_EQ(doc->GetSong()->GetTrack(1)->GetStreams().GetCount(), 2);
    EXPECT_EQ(marked.find("$$$"), std::string::npos);

    const int steps = doc->GetUndoHistory().GetCount();
    host.ok = false;
    manager.RunCommand(IdOf("Octave Up"), doc.get());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps) << "Cancel leaves no step";
    host.ok = true;
    const int shown = host.shown;
    manager.RunCommand(IdOf("Refuse"), doc.get());
    EXPECT_EQ(host.shown, shown) << "a plug-in that will not attach gets no dialog";
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_EQ(Events(1), marked);
}

// Of a clip, only the selected events go through the plug-in; the clip keeps its start.
TEST_F(MidiFilter, OnlyTheSelectedEventsOfAClipGoThrough)
{
    ASSERT_TRUE(OnNewDocument(*doc));
    CStream* clip = AddClip(2, {Note(0, 40), Note(480, 50), Note(960, 60)});
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectEvent(clip, 1);
    ASSERT_TRUE(manager.RunCommand(IdOf("Octave Up"), doc.get()));
    CTrack* track = doc->GetSong()->GetTrack(2);
    CStream* now = track->GetStreams().GetAt(0);
    ASSERT_EQ(now->GetEventCount(), 3);
    EXPECT_EQ(now->GetEventPtr(0, nullptr)->GetKey(), 40);
    EXPECT_EQ(now->GetEventPtr(1, nullptr)->GetKey(), 62);
    EXPECT_EQ(now->GetEventPtr(2, nullptr)->GetKey(), 60);
    EXPECT_EQ(now->GetStartTime(), 0);
}

// Each list is made from the plug-in folders as they are then: a library taken out of the
// program-data folder's "mfx" leaves the next list, and put back comes back into the one after.
TEST_F(MidiFilter, EachListIsMadeFromThePlugInFoldersAsTheyAreThen)
{
    const auto listed = [&] {
        EXPECT_TRUE(manager.Enumerate());
        for (int i = 0; i < manager.GetCount(); ++i)
            if (manager.GetEntry(i)->GetMenuName() == "Octave Up")
                return true;
        return false;
    };
    EXPECT_TRUE(listed());
    const std::string installed = home->File("mfx/hd_test_mfx.so"), aside = home->File("hd_test_mfx.so");
    std::filesystem::rename(installed, aside);
    EXPECT_FALSE(listed());
    std::filesystem::rename(aside, installed);
    EXPECT_TRUE(listed());
}

}  // namespace
