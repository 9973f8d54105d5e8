// Recording the commands the user runs as script forms: each command's options come back as the
// arguments its script binding takes, and the selection it ran on is written before it when it
// changed since the recording last wrote one.
#include "EditFixture.h"

#include "editing/CommandDialogs.h"
#include "editing/CommandRegistry.h"
#include "editing/CmdTranspose.h"
#include "editing/CmdVelocityScale.h"
#include "editing/EvtFilter.h"
#include "editing/KspRecordCommand.h"
#include "editing/KspRecordText.h"
#include "editing/TrackFlags.h"
#include "editing/TrackPropertyCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a script hands a command for each argument: a quoted text without its quotes.
std::vector<std::string> AsAScriptHandsThem(std::vector<std::string> args)
{
    // A text passes through unchanged unless both ends are quotes, so "120" given as a bare number
    // stays 120 while a quoted Swing 8 loses its marks. The size check matters for a text that is
    // one lone quote: its front and back are the same character, and it would otherwise be cut to
    // nothing.
    for (std::string& a : args)
        if (a.size() >= 2 && a.front() == '"' && a.back() == '"')
            a = a.substr(1, a.size() - 2);
    return args;
}

std::unique_ptr<CCommand> MakeCommandNamed(const char* name)
{
    // An unknown name gives a null pointer instead of a failure here, so a caller has to check the
    // result before using it. The caller owns the command.
    const SCommandMaker* maker = FindCommandMaker(name);
    return std::unique_ptr<CCommand>(maker ? maker->make() : nullptr);
}

struct RecordedArgumentCase {
    const char* name;
    std::vector<std::string> args;
};

}  // namespace

TEST(KspCommandArguments, EachCommandGivesBackTheArgumentsItWasBoundTo)
{
    TestHome home;
    // Texts such as Swing 8 and Lead line stand here without quotes, because that is how binding
    // receives them; the recorded form is stripped the same way before the comparison. The rows
    // with an empty list check that a command without options still reports success.
    const RecordedArgumentCase cases[] = {
        {"EditTranspose40", {"5", "1", "0"}},
        {"EditQuantize40", {"120", "80", "1", "0", "60", "90", "5", "0", "0"}},
        {"EditGrooveQuantize40", {"120", "90", "80", "70", "60", "10", "grooves.grv", "Swing 8", "1", "0"}},
        {"EditSlide40", {"-2", "1", "1", "0"}},
        {"EditLength40", {"150", "1", "0", "0"}},
        {"EditVelocityScale40", {"80", "120", "1"}},
        {"EditFitToTime40", {"3840", "1", "0"}},
        {"EditControlFill", {"0", "1920", "7", "2", "10", "100", "1"}},
        {"EditCopy40", {"1", "0", "1", "0", "1", "0"}},
        {"EditCut40", {"1", "1", "0", "0", "1", "0", "1"}},
        {"EditDelete40", {"0", "1", "1", "1", "0", "1", "0"}},
        {"EditRetrograde40", {}},
        {"EditFitImprov40", {}},
        {"TrackKey+", {"3", "-1"}},
        {"TrackChannel", {"9", "4"}},
        {"TrackActive", {"0", "-1"}},
        {"TrackName", {"Lead line", "2"}},
    };
    for (const RecordedArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new command, so no option bound by one row can make a later row pass.
        std::unique_ptr<CCommand> command = MakeCommandNamed(c.name);
        ASSERT_TRUE(command);
        std::string error;
        ASSERT_TRUE(command->KspBindArguments(c.args, error)) << error;
        std::vector<std::string> out;
        ASSERT_TRUE(command->GetKspArguments(out));
        EXPECT_EQ(AsAScriptHandsThem(out), c.args);
    }
}

// Complements the table with a sweep over the registry: a newly made command gives its default
// arguments, and a second one must accept them. Only the binding is checked, not the values, so a
// command added to the registry is covered here without a row of its own.
TEST(KspCommandArguments, EveryScriptCommandOfTheRegistryRecordsWhatBindsAgain)
{
    TestHome home;
    int count = 0;
    const SCommandMaker* makers = GetCommandMakers(&count);
    for (int i = 0; i < count; ++i) {
        const std::string name = makers[i].kspName;
        // Paste binds only with something on the clipboard; its arguments are in the table above.
        if (name.empty() || name == "EditPaste40")
            continue;
        SCOPED_TRACE(name);
        std::unique_ptr<CCommand> command(makers[i].make());
        std::vector<std::string> out;
        ASSERT_TRUE(command->GetKspArguments(out));
        // A separate instance does the binding, so success can't rest on state the first one
        // already holds.
        std::unique_ptr<CCommand> again(makers[i].make());
        std::string error;
        EXPECT_TRUE(again->KspBindArguments(AsAScriptHandsThem(out), error)) << error;
    }
}

TEST(KspCommandArguments, ATextAScriptCannotWriteIsNotRecorded)
{
    CCmdTrackName name;
    std::string error;
    // Binding accepts the inner quotes, since the name itself may contain them. The refusal comes
    // only when the name has to be written back as a quoted script text.
    ASSERT_TRUE(name.KspBindArguments({"say \"hi\"", "1"}, error));
    std::vector<std::string> out;
    EXPECT_FALSE(name.GetKspArguments(out));
}

class KspRecordCommand : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        AddClip(1, {0, 120, 240, 360});
        AddClip(2, {0, 240, 480});
        AddClip(3, {60, 600});
        // The sink captures this fixture and outlives SetUp, so TearDown has to remove it before
        // the fixture is gone.
        SetKspRecordSink([this](const std::string& text) { forms.push_back(text); });
        // Starts a new recording, so the first command of each test writes its whole selection
        // whatever the previous test recorded last.
        KspSetRecordCount(0);
    }
    void TearDown() override
    {
        SetKspRecordSink(nullptr);
        InstallCommandDialog(CCmdTranspose::kCommandId, nullptr);
        EditFixture::TearDown();
    }
    // The user's run through the document, its dialog answered with a transposition of amount.
    void Transpose(int amount)
    {
        // The dialog lambda captures nothing, so the amount reaches it through a static, set again
        // before each run.
        static int s_amount;
        s_amount = amount;
        InstallCommandDialog(CCmdTranspose::kCommandId, [](CCommand& c, CSelection*) {
            static_cast<CCmdTranspose&>(c).m_amount.m_value = s_amount;
            return true;
        });
        doc->RunCommand(new CCmdTranspose);
    }
    std::vector<std::string> Take()
    {
        // Swapping leaves forms empty, so each call returns only what was recorded since the call
        // before.
        std::vector<std::string> out;
        out.swap(forms);
        return out;
    }

    std::vector<std::string> forms;
};

TEST_F(KspRecordCommand, TheFirstCommandWritesItsSelectionAndTheNextOnlyWhatChanged)
{
    Sel()->SelectNone();
    Sel()->SelectTrack(1, true);
    Sel()->SelectTrack(3, true);
    Sel()->SelectTimeRange(100, 500);
    doc->SetCurrentTrack(3);
    Transpose(5);
    // The selection comes before the command because a replay has to set it up first. It opens by
    // deselecting all tracks, then adds tracks 1 and 3, so the result doesn't depend on what was
    // selected before the replay. The current track has a form of its own.
    EXPECT_EQ(Take(), (std::vector<std::string>{"(TrackSelect 0 -1)", "(TrackSelect 1 1)", "(TrackSelect 1 3)",
                                                "(= From 100)", "(= Thru 500)", "(SetCurrentTrack 3)",
                                                "(EditTranspose40 5 0 0)"}));
    // The same selection: the command alone.
    Transpose(-2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"(EditTranspose40 -2 0 0)"}));
    // Another current track only.
    doc->SetCurrentTrack(1);
    Transpose(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"(SetCurrentTrack 1)", "(EditTranspose40 1 0 0)"}));
    // Any other form in between may have moved the selection: all of it again, and so after a new
    // recording began.
    for (int again = 0; again < 2; ++again) {
        // The first pass puts a foreign form into the recording, the second begins a new
        // recording. Both must make the recorder forget what it last wrote, although the selection
        // itself stays the same.
        if (again)
            KspSetRecordCount(0);
        else
            KspRecordText("(= Now 0)");
        // Empties the log of the form written just above, so next holds only what the
        // transposition adds.
        const std::vector<std::string> got = Take();
        Transpose(1);
        const std::vector<std::string> next = Take();
        ASSERT_GE(next.size(), 5u);
        EXPECT_NE(std::find(next.begin(), next.end(), "(TrackSelect 0 -1)"), next.end());
        EXPECT_NE(std::find(next.begin(), next.end(), "(SetCurrentTrack 1)"), next.end());
        EXPECT_EQ(next.back(), "(EditTranspose40 1 0 0)");
    }
}

TEST_F(KspRecordCommand, EventsPickedOneByOneAreSaidAsTheirTracksAndRangeWithAComment)
{
    Sel()->SelectNone();
    CStream* clip = song->GetTrack(2)->GetStreams().GetAt(0);
    // Track 2 has events at 0, 240 and 480, and the picks are the first and the last. Any range
    // that spans both also takes in 240, so tracks and a range can't say this selection exactly.
    ASSERT_TRUE(Sel()->SelectEvent(clip, 0));
    ASSERT_TRUE(Sel()->SelectEvent(clip, 2));
    doc->SetCurrentTrack(2);
    Transpose(7);
    const std::vector<std::string> got = Take();
    ASSERT_GE(got.size(), 5u);
    // rfind with position 0 is a prefix test: the comment has to open the first form, and the rest
    // of its wording is free.
    EXPECT_EQ(got.front().rfind("; Events picked one by one", 0), 0u) << got.front();
    EXPECT_EQ(got[1], "(TrackSelect 0 -1)");
    EXPECT_EQ(got[2], "(TrackSelect 1 2)");
    EXPECT_EQ(got.back(), "(EditTranspose40 7 0 0)");
    // Not said exactly: the next command says its selection again.
    Transpose(1);
    EXPECT_GT(Take().size(), 1u);
}

TEST_F(KspRecordCommand, NothingIsRecordedWithoutARecordingOrForACancelledOrUnsayableCommand)
{
    Sel()->SelectAll();
    // Cancel in the dialog.
    InstallCommandDialog(CCmdTranspose::kCommandId, [](CCommand&, CSelection*) { return false; });
    // The sink is still installed, so the empty log comes from the cancelled dialog alone.
    doc->RunCommand(new CCmdTranspose);
    EXPECT_TRUE(Take().empty());
    // A command without a script form (no dialog installed for Velocity Scale runs nothing either).
    CCmdTrackName* name = new CCmdTrackName;
    name->m_value = "a \"quoted\" name";
    // The recorder is driven by hand here: it is made from the selection first and then told which
    // command ran. The inner quotes can't be written as a script text, so the selection must stay
    // out of the log too, not just the command.
    CKspCommandRecording recording(Sel());
    recording.Ran(*name);
    // Ran took only a reference, so the command still belongs to the test.
    delete name;
    EXPECT_TRUE(Take().empty());
    // No recording on.
    SetKspRecordSink(nullptr);
    // Transpose installs an accepting dialog over the cancelling one, so only the missing sink can
    // keep the log empty.
    Transpose(3);
    EXPECT_TRUE(forms.empty());
}

TEST_F(KspRecordCommand, TrackFlagTogglesRecordTheValueEachTargetTook)
{
    // Mixed flags: the toggle mutes both, so a replay must not toggle each.
    song->GetTrack(1)->SetMute(true);
    Sel()->SelectNone();
    Sel()->SelectTrack(1, true);
    Sel()->SelectTrack(2, true);
    doc->SetCurrentTrack(1);
    ToggleTrackFlag(Sel(), trackFlagMute);
    // Track 1 was muted already and track 2 was not, yet both lines carry the same 0. Each form
    // names its track in the second argument, so no selection forms are needed before it.
    EXPECT_EQ(Take(), (std::vector<std::string>{"(TrackActive 0 1)", "(TrackActive 0 2)"}));
    ToggleTrackFlag(Sel(), trackFlagSolo);
    EXPECT_EQ(Take(), (std::vector<std::string>{"(TrackSolo 0 1)", "(TrackSolo 0 2)"}));
    ToggleTrackFlag(Sel(), trackFlagSolo);
    EXPECT_EQ(Take(), (std::vector<std::string>{"(TrackSolo 1 1)", "(TrackSolo 1 2)"}));
}

TEST(KspRecordFilter, AFilterSlotIsWrittenAsAResetAndWhatDiffersFromIt)
{
    // The filter slots are shared state outside this test, so they are reset both here and at the
    // end.
    ResetEvtFilters(-1, 1);
    EXPECT_EQ(EvtFilterScriptForms(0), (std::vector<std::string>{"(ResetFilter 0 1)"}));
    SetEvtFilterKind(1, 176, 0);
    SetEvtFilterKind(1, 2, 0);
    SetEvtFilterRange(1, efrKey, true, 60, 72);
    SetEvtFilterRange(1, efrChannel, false, 9, 9);
    // The reset comes first so that a replay starts from known settings, whatever the slot held.
    // In the first range line, 1 is the slot, 0 is efrKey, the next 1 is the true passed above,
    // and 60 and 72 are the bounds; efrChannel is written as 10 and false as 0.
    EXPECT_EQ(EvtFilterScriptForms(1),
              (std::vector<std::string>{"(ResetFilter 1 1)", "(SetFilterKind 1 176 0)", "(SetFilterKind 1 2 0)",
                                        "(SetFilterRange 1 0 1 60 72)", "(SetFilterRange 1 10 0 9 9)"}));
    // Slot 3 gives no forms at all, unlike the untouched slot 0, which still gives its reset.
    EXPECT_TRUE(EvtFilterScriptForms(3).empty());
    ResetEvtFilters(-1, 1);
}
