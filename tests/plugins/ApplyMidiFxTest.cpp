// Apply MIDI Effects through the document: the chains of MIDI tracks rendered into their events
// (a real MIDI file, compared with the same effects applied one after another from the menu),
// the chains kept or emptied, undo, and when the command is enabled.
#include "PlugInFixture.h"

#include "document/DocServices.h"
#include "document/DocFile.h"
#include "document/DocViews.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/MidiFxChain.h"
#include "engine/MidiFxHost.h"
#include "plugins/CmdApplyMidiFx.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/PlugInObject.h"
#include "plugins/PlugInUiHost.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TrackEvents.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

namespace applymidifx {

using plugtest::PlugInFixture;

constexpr const char* kBlupi = "/usr/share/planetblupi/music/music001.mid";

// The dialogs as the user answers them: OK or Cancel, "Delete the effects" as set here.
class CAnsweringHost : public IPlugInUiHost {
public:
    bool RunPlugInDialog(CCmdPlugIn&, CTunemillDoc*) override { return ok; }
    bool RunApplyMidiFxDialog(bool& deleteEffects) override
    {
        ++shown;
        deleteEffects = deleteChecked;
        return ok;
    }
    bool ok = true;
    bool deleteChecked = true;
    int shown = 0;
};

struct RecordingViews : IDocViews {
    void UpdateAllViews(CView*, int hint, intptr_t arg) override { hints.emplace_back(hint, arg); }
    std::vector<std::pair<int, intptr_t>> hints;
};

class ApplyMidiFx : public PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        ASSERT_TRUE(UsePackages({}));
        CMidiFxHost::Install();
        ASSERT_TRUE(manager.Enumerate());
        IPlugInUiHost::Install(&host);
        doc = NewDoc();
    }
    void TearDown() override
    {
        doc.reset();
        other.reset();
        IPlugInUiHost::Install(nullptr);
        manager.Destroy();
        PlugInFixture::TearDown();
    }
    std::unique_ptr<CTunemillDoc> NewDoc()
    {
        auto d = std::make_unique<CTunemillDoc>(10);
        d->SetViews(&views);
        return d;
    }
    int IdOf(const char* name) { return plugtest::MenuCommandId(manager, name); }
    MfxGuid ClassOf(const char* name) { return manager.GetPlugIn(IdOf(name))->GetClassId(); }
    static CMidiFxChain* Chain(CTunemillDoc& d, int number)
    {
        void* chain = nullptr;
        CTrack* track = d.GetSong()->GetTrack(number);
        return track && track->GetFxInsert(nullptr, &chain, true) ? static_cast<CMidiFxChain*>(chain) : nullptr;
    }
    // Appends an effect to the track's chain, with its first parameter set when given.
    void AddEffect(CTunemillDoc& d, int number, const char* name, float param = -1)
    {
        CMidiFxChain* chain = Chain(d, number);
        ASSERT_NE(chain, nullptr);
        ASSERT_TRUE(chain->InsertPlugIn(chain->GetCount(), ClassOf(name)));
        if (param < 0)
            return;
        IMfxEventFilter* f = chain->GetPlugIn(chain->GetCount() - 1);
        void* p = nullptr;
        ASSERT_EQ(f->QueryInterface(IID_IMfxParameters, &p), MFX_S_OK);
        EXPECT_EQ(static_cast<IMfxParameters*>(p)->SetParam(0, param), MFX_S_OK);
        static_cast<IMfxParameters*>(p)->Release();
        f->Release();
    }
    // The events of a track's clips as text, a line per clip in the order of their texts (undo
    // sorts a track's clips).
    static std::string Events(CTunemillDoc& d, int number)
    {
        std::vector<std::string> lines;
        for (CStream* clip : ClipsOnTrack(d.GetSong()->GetTrack(number))) {
            std::ostringstream out;
            out << "clip@" << clip->GetStartTime() << ":";
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                int32_t t = 0;
                const CEvent* e = clip->GetEventPtr(i, &t);
                out << " " << t << "/" << e->GetType() << "/" << e->GetData1() << "/" << e->GetData2() << "/"
                    << (e->GetType() == CEvent::Note ? e->GetDuration() : 0);
            }
            lines.push_back(out.str() + "\n");
        }
        std::sort(lines.begin(), lines.end());
        std::string all;
        for (const std::string& line : lines)
            all += line;
        return all;
    }
    CStream* AddClip(int number, int port, std::vector<CEvent> events)
    {
        CSeq* song = doc->GetSong();
        CTrack* track = song->GetTrack(number);
        if (!track) {
            track = CTrack::Create(song, number);
            track->SetPort(port);
        }
        CStream* clip = CStream::Create(track, 16, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        return clip;
    }
    static CEvent Note(int32_t t, int key) { return plugtest::NoteAt(t, key); }
    // The busiest track of a loaded file.
    static int BusiestTrack(CSeq* song)
    {
        int number = -1, most = 0;
        for (int i = 0; i < song->GetTracks().GetCount(); ++i) {
            CTrack* t = song->GetTracks().GetValueAt(i);
            int notes = 0;
            for (CStream* clip : ClipsOnTrack(t))
                notes += clip->GetEventCount();
            if (notes > most) {
                most = notes;
                number = t->GetNumber();
            }
        }
        return number;
    }
    int CountHints(int hint) const
    {
        int n = 0;
        for (const auto& h : views.hints)
            n += h.first == hint;
        return n;
    }

    CMidiPlugInManager& manager = CMidiPlugInManager::GetInstance();
    CAnsweringHost host;
    RecordingViews views;
    std::unique_ptr<CTunemillDoc> doc, other;
};

// Two effects in a chain on a real file give what applying each from the menu gives, one after the
// other; with "Delete the effects" cleared the chain stays, and undo gives the events back.
TEST_F(ApplyMidiFx, AChainOfTwoEqualsItsEffectsOneAfterTheOther)
{
    if (!std::filesystem::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_TRUE(OnOpenDocument(*doc, kBlupi));
    const int number = BusiestTrack(doc->GetSong());
    ASSERT_GE(number, 0);
    const std::string original = Events(*doc, number);
    AddEffect(*doc, number, "Octave Up", 7);
    AddEffect(*doc, number, "Stretch");
    // The same file with the same effects applied from the menu, one after the other.
    other = NewDoc();
    ASSERT_TRUE(OnOpenDocument(*other, kBlupi));
    other->GetSelection()->SelectTrack(number, true);
    {
        IPlugInUiHost::Install(nullptr);
        struct SetFifth : IPlugInUiHost {
            bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc*) override
            {
                if (command.GetName() == std::string("Octave Up"))
                    command.GetObject()->SetParam(0, 7);
                return true;
            }
        } fifth;
        IPlugInUiHost::Install(&fifth);
        ASSERT_TRUE(manager.RunCommand(IdOf("Octave Up"), other.get()));
        ASSERT_TRUE(manager.RunCommand(IdOf("Stretch"), other.get()));
        IPlugInUiHost::Install(nullptr);
        IPlugInUiHost::Install(&host);
    }
    const std::string expected = Events(*other, number);
    ASSERT_NE(expected, original);

    doc->GetSelection()->SelectTrack(number, true);
    ASSERT_TRUE(CCmdApplyMidiFx::IsEnabled(doc.get()));
    host.deleteChecked = false;
    doc->RunCommand(new CCmdApplyMidiFx);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(Events(*doc, number), expected);
    EXPECT_EQ(Chain(*doc, number)->GetCount(), 2) << "the chain stays when the box is cleared";
    EXPECT_EQ(CountHints(hintMidiFx), 0);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    std::vector<std::string> lines;
    doc->GetUndoHistory().GetHistoryLines(lines);
    EXPECT_EQ(lines.front(), "Apply MIDI Effects");
    doc->GetUndoHistory().Undo();
    EXPECT_EQ(Events(*doc, number), original);
    EXPECT_EQ(Chain(*doc, number)->GetCount(), 2);
}

// With "Delete the effects" set the chains are emptied once the events hold their result, the
// views hear it, and undo gives the events back but not the chain. Only tracks with effects
// change; an empty clip stays empty; linked clips are rendered once.
TEST_F(ApplyMidiFx, DeletingTheEffectsIsNotUndoneAndLinkedClipsRenderOnce)
{
    ASSERT_TRUE(OnNewDocument(*doc));
    CStream* clip = AddClip(1, 0, {Note(0, 60), Note(480, 62)});
    CStream* linked = CStream::Clone(clip, doc->GetSong()->GetTrack(1), CStream::CloneLinked);
    ASSERT_NE(linked, nullptr);
    ASSERT_TRUE(linked->SetStartTime(1920));
    CStream::Create(doc->GetSong()->GetTrack(1), 16, true);  // empty
    AddClip(2, 0, {Note(0, 40)});
    AddEffect(*doc, 1, "Octave Up");
    const std::string before1 = Events(*doc, 1), before2 = Events(*doc, 2);
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectTrack(1, true);
    sel->SelectTrack(2, true);

    doc->RunCommand(new CCmdApplyMidiFx);
    const std::string after = Events(*doc, 1);
    EXPECT_EQ(after,
              "clip@0:\n"
              "clip@0: 0/144/72/100/60 480/144/74/100/60\n"
              "clip@1920: 1920/144/72/100/60 2400/144/74/100/60\n")
        << "once up an octave, the empty clip still empty";
    EXPECT_EQ(Events(*doc, 2), before2) << "a track without effects is left alone";
    EXPECT_EQ(Chain(*doc, 1)->GetCount(), 0);
    EXPECT_EQ(CountHints(hintMidiFx), 1);

    doc->GetUndoHistory().Undo();
    EXPECT_EQ(Events(*doc, 1), before1);
    EXPECT_EQ(Chain(*doc, 1)->GetCount(), 0) << "the chain does not come back";
    doc->GetUndoHistory().Redo();
    EXPECT_EQ(Events(*doc, 1), after);
}

// When the command is enabled, and that a selection it cannot work on changes nothing.
TEST_F(ApplyMidiFx, EnabledOnlyForASelectedMidiTrackWithAnEffect)
{
    ASSERT_TRUE(OnNewDocument(*doc));
    AddClip(1, 0, {Note(0, 60)});        // MIDI, effect
    AddClip(2, 0, {Note(0, 60)});        // MIDI, empty chain
    AddClip(3, -1, {Note(0, 60)});       // audio port
    AddEffect(*doc, 1, "Octave Up");
    Chain(*doc, 2);
    CTrkEvtSelection* sel = doc->GetSelection();
    struct Case {
        std::vector<int> tracks;
        bool enabled;
    };
    for (const Case& c : std::vector<Case>{{{}, false}, {{1}, true}, {{2}, false}, {{3}, false}, {{2, 3}, false}, {{2, 1}, true}}) {
        sel->SelectNone();
        for (int n : c.tracks)
            sel->SelectTrack(n, true);
        EXPECT_EQ(CCmdApplyMidiFx::IsEnabled(doc.get()), c.enabled) << ::testing::PrintToString(c.tracks);
    }
    struct Playing : IPlayTransport {
        bool IsRunning() const override { return true; }
    } playing;
    CDocServices playingServices(playing);
    sel->SelectTrack(1, true);
    doc->SetServices(playingServices);
    EXPECT_FALSE(CCmdApplyMidiFx::IsEnabled(doc.get())) << "not while the transport runs";
    doc->SetServices(CDocServices::None());

    // Run anyway on the audio track alone: nothing changes and no step is made.
    sel->SelectNone();
    sel->SelectTrack(3, true);
    const std::string audio = Events(*doc, 3), midi = Events(*doc, 1);
    doc->RunCommand(new CCmdApplyMidiFx);
    EXPECT_EQ(Events(*doc, 3), audio);
    EXPECT_EQ(Events(*doc, 1), midi);
    EXPECT_EQ(Chain(*doc, 1)->GetCount(), 1);
    // Cancel leaves everything too.
    sel->SelectTrack(1, true);
    host.ok = false;
    doc->RunCommand(new CCmdApplyMidiFx);
    EXPECT_EQ(Events(*doc, 1), midi);
    EXPECT_EQ(Chain(*doc, 1)->GetCount(), 1);
}

}  // namespace applymidifx
