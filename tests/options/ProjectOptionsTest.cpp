// Project Options with real clicks: the remembered page and the metronome button's page 0,
// Cancel changing nothing, OK writing every page into the song without marking it modified, the
// fields' ranges, the enabling rules, and the pages' pictures.
#include "OptionsTestKit.h"

#include "document/TunemillDoc.h"
#include "options/ClockPropPage.h"
#include "options/MetroPropPage.h"
#include "options/MidiInputPropPage.h"
#include "options/MidiOutPropPage.h"
#include "options/ProjectOptions.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "support/TestHome.h"
#include "support/TestPlayTransport.h"
#include "ui/GenPropertySheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

namespace {

// A transport that keeps the local-on port the sheet hands it.
struct LocalOnTransport : IPlayTransport {
    // Only the port is kept; the echo argument is ignored.
    void SetLocalOnPort(int port, const CMidiEcho*) override { localOnSet = port; }
    // -1 would not do as the start value: a typed 0 arrives here as -1, so it could not be told
    // from no call at all.
    int localOnSet = -2;  // none handed yet
};

// Gives each test its own document and turns message boxes into entries of `messages`, answered
// with IDOK, so that a refused value cannot leave a test waiting on a box.
class ProjectOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        RegUnloadAll();
        doc = std::make_unique<CTunemillDoc>(16);
        song = doc->GetSong();
        // Cleared once the document is set up, so that a flag found later comes from what the test
        // did.
        doc->SetModifiedFlag(false);
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook's lambda holds `this`, so it has to go before the fixture does.
        SetMessageBoxHook({});
        doc.reset();
        RegUnloadAll();
    }

    TestHome home;
    std::unique_ptr<CTunemillDoc> doc;
    // Borrowed from `doc`; it dangles once TearDown resets the document.
    CSeq* song = nullptr;
    std::vector<std::string> messages;
};

// Both directions fall back to 120, which is index 3. Timebases outside the table, such as 100, 0
// and 960, give index 3, and indices outside 0..11, such as 12 and -1, give 120.
TEST(ClockPropPage, TimebaseTable)
{
    const struct { int timebase, index; } toIndex[] = {{48, 0}, {100, 3}, {120, 3}, {360, 9}, {480, 11}, {0, 3}, {960, 3}};
    for (const auto& c : toIndex)
        EXPECT_EQ(CClockPropPage::TimebaseToIndex(c.timebase), c.index) << c.timebase;
    const struct { int index, timebase; } toTimebase[] = {{0, 48}, {9, 360}, {11, 480}, {12, 120}, {-1, 120}};
    for (const auto& c : toTimebase)
        EXPECT_EQ(CClockPropPage::IndexToTimebase(c.index), c.timebase) << c.index;
}

// The menu opens at the remembered page, the metronome button at page 0 without touching it, and
// Cancel still remembers the page it closed on.
TEST_F(ProjectOptionsTest, MetronomeButtonAndRememberedPage)
{
    // The remembered page outlives a single run of the sheet, so this holds only if the tests
    // before it left page 0 behind. Tests that close a sheet opened with -1 on another page
    // therefore run it once more to go back.
    ASSERT_EQ(GetProjectOptionsPage(), 0);
    // Set up before the call below, because RunProjectOptions returns only when the sheet has
    // closed; the lambda runs while it is open, and Cancel is clicked after it.
    auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        ClickTab(sheet, 2);
    });
    EXPECT_EQ(RunProjectOptions(*doc, -1, nullptr), IDCANCEL);
    EXPECT_TRUE(answer->Answered());
    EXPECT_EQ(GetProjectOptionsPage(), 2);

    answer = AnswerModal<CGenPropertySheet>(IDOK, [](CGenPropertySheet* sheet) {
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        ClickTab(sheet, 1);
    });
    // An explicit page opens the sheet there and leaves the remembered one alone: it closes on
    // page 1 with OK, yet 2 is still remembered.
    EXPECT_EQ(RunProjectOptions(*doc, 0, nullptr), IDOK);
    EXPECT_EQ(GetProjectOptionsPage(), 2);

    answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        EXPECT_EQ(sheet->GetActiveIndex(), 2);
        ClickTab(sheet, 3);
    });
    RunProjectOptions(*doc, -1, nullptr);
    EXPECT_EQ(GetProjectOptionsPage(), 3);
    // Back to the start for the other tests.
    answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) { ClickTab(sheet, 0); });
    RunProjectOptions(*doc, -1, nullptr);
    EXPECT_EQ(GetProjectOptionsPage(), 0);
}

// Every page edited, then Cancel: the song is as it was and not modified.
TEST_F(ProjectOptionsTest, CancelChangesNothing)
{
    // These are copies, not references into the song, so the comparisons after Cancel are against
    // the state before the edits.
    const CMetronome metronome = song->GetMetronome();
    const CMidiEcho echo = song->GetMidiEcho();
    const CSeq::MidiOutSettings out = song->GetMidiOutSettings();
    const CSeq::RecordFilter filter = song->GetRecordFilter();
    const int timebase = song->GetTimebase();
    // Type looks its field up on the active page, so each group of edits has to follow the
    // ClickTab that shows its page. The first group relies on the sheet opening at the remembered
    // page 0.
    auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        Type(sheet, CMetroPropPage::kCountInId, "4");
        Click(sheet->GetActivePage(), CMetroPropPage::kPlaybackId);
        ClickTab(sheet, 1);
        Click(sheet->GetActivePage(), CMidiInputPropPage::kFirstChannelId + 3);
        Click(sheet->GetActivePage(), CMidiInputPropPage::kManualId);
        Type(sheet, CMidiInputPropPage::kKeyId, "12");
        ClickTab(sheet, 2);
        Click(sheet->GetActivePage(), CMidiOutPropPage::kSendClockId);
        ClickTab(sheet, 3);
        // The timebase buttons have consecutive ids in table order: offset 11 is 480.
        Click(sheet->GetActivePage(), CClockPropPage::kFirstTimebaseId + 11);
    });
    EXPECT_EQ(RunProjectOptions(*doc, -1, nullptr), IDCANCEL);
    EXPECT_TRUE(answer->Answered());
    EXPECT_EQ(song->GetMetronome(), metronome);
    EXPECT_EQ(song->GetMidiEcho(), echo);
    EXPECT_EQ(song->GetMidiOutSettings(), out);
    EXPECT_EQ(song->GetRecordFilter(), filter);
    EXPECT_EQ(song->GetTimebase(), timebase);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(GetProjectOptionsPage(), 3);
    // Puts the remembered page back from 3 to 0 for the tests that start from it.
    answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) { ClickTab(sheet, 0); });
    RunProjectOptions(*doc, -1, nullptr);
}

// OK writes every page into the song in the page's terms and leaves the song unmodified.
TEST_F(ProjectOptionsTest, OkWritesThePagesWithoutMarkingTheSongModified)
{
    // Starting values that differ from the expected ones, so that each write shows: port -1
    // becomes 0, echo channel 4 becomes -1 and timebase 120 becomes 480.
    song->GetMetronome().port = -1;
    song->GetMidiEcho().SetChannel(4);
    song->SetTimebase(120);
    doc->SetModifiedFlag(false);
    LocalOnTransport transport;
    // Declared after the transport, so the scope ends first and never outlives the object it was
    // given.
    TestTransportScope scope(*doc, transport);
    auto answer = AnswerModal<CGenPropertySheet>(IDOK, [](CGenPropertySheet* sheet) {
        // Port -1 shows 1; no output port gives the range 1..1, which still confirms.
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(sheet, CMetroPropPage::kPortId))->text(), "1");
        Type(sheet, CMetroPropPage::kCountInId, "2");
        Click(sheet->GetActivePage(), CMetroPropPage::kBeatsId);
        // Channels are typed from 1 and stored from 0, so 3 is stored as 2.
        Type(sheet, CMetroPropPage::kChannelId, "3");
        ClickTab(sheet, 1);
        // Turns off channel buttons 2 to 15 and leaves 0 and 1 on, so the record filter's mask
        // ends as 1 + 2 = 3.
        for (int n = 0; n < 16; ++n)
            if (n >= 2)
                Click(sheet->GetActivePage(), CMidiInputPropPage::kFirstChannelId + n);
        Click(sheet->GetActivePage(), CMidiInputPropPage::kManualId);
        // The same shift by one turns 0 into -1, here and in the local-on field below. The key
        // offset is not shifted: 12 stays 12.
        Type(sheet, CMidiInputPropPage::kChannelId, "0");
        Type(sheet, CMidiInputPropPage::kKeyId, "12");
        Type(sheet, CMidiInputPropPage::kLocalOnId, "0");
        ClickTab(sheet, 2);
        Click(sheet->GetActivePage(), CMidiOutPropPage::kSendClockId);
        // The unit id takes negative numbers and is stored as typed.
        Type(sheet, CMidiOutPropPage::kMmcUnitId, "-5");
        ClickTab(sheet, 3);
        Click(sheet->GetActivePage(), CClockPropPage::kFirstTimebaseId + 11);
        Click(sheet->GetActivePage(), CClockPropPage::kFirst24FrameId + 1);
        SavePicture(sheet, "project-options-clock.png");
    });
    // Page 0 is asked for explicitly, so closing on page 3 does not change the remembered page and
    // no run to reset it is needed.
    EXPECT_EQ(RunProjectOptions(*doc, 0, nullptr), IDOK);
    EXPECT_TRUE(answer->Answered());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const CMetronome& m = song->GetMetronome();
    // The untouched field showed 1 and is written back as 1 - 1 = 0, so OK replaces the song's -1.
    EXPECT_EQ(m.port, 0);
    EXPECT_EQ(m.channel, 2);
    EXPECT_EQ(m.countInLength, 2);
    EXPECT_EQ(m.countInUnit, CMetronome::Beats);
    EXPECT_EQ(song->GetRecordFilter().channelMask, 3u);
    EXPECT_EQ(song->GetMidiEcho().GetMode(), CMidiEcho::Manual);
    EXPECT_EQ(song->GetMidiEcho().GetChannel(), -1);
    EXPECT_EQ(song->GetMidiEcho().GetKeyOffset(), 12);
    // The local-on port is handed to the transport, so it is checked there and not in the song.
    EXPECT_EQ(transport.localOnSet, -1);
    EXPECT_EQ(song->GetMidiOutSettings().sendClock, 1);
    EXPECT_EQ(song->GetMidiOutSettings().mmcUnitId, -5);
    EXPECT_EQ(song->GetTimebase(), 480);
    EXPECT_EQ(song->GetTempoMap()->GetSmpteFormat(), smpte25);
    EXPECT_FALSE(doc->IsModified());
}

// Values out of range are refused: the sheet stays open on the field, nothing is written.
TEST_F(ProjectOptionsTest, OutOfRangeValuesAreRefused)
{
    // Each text lies just outside its field's range: velocities start at 1, channels end at 16,
    // the key offset ends at 127, and the metronome port ends at 1 because there is no output
    // port.
    const struct { int page, id; const char* text; } cases[] = {
        {0, CMetroPropPage::kFirstVelocityId, "0"},
        {0, CMetroPropPage::kOtherVelocityId, "0"},
        {0, CMetroPropPage::kChannelId, "17"},
        {0, CMetroPropPage::kPortId, "2"},
        {1, CMidiInputPropPage::kChannelId, "17"},
        {1, CMidiInputPropPage::kKeyId, "128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        // The hook keeps adding to this list, and each case expects exactly one message.
        messages.clear();
        const CMetronome before = song->GetMetronome();
        bool stayed = false;
        // The lambda clicks OK itself. A refusal leaves the sheet visible, so the helper's Cancel
        // click then closes it and the run returns IDCANCEL. Had OK been accepted, no Cancel would
        // follow and the run would return IDOK.
        auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [&](CGenPropertySheet* sheet) {
            ClickTab(sheet, c.page);
            if (c.page == 1)
                Click(sheet->GetActivePage(), CMidiInputPropPage::kManualId);
            Type(sheet, c.id, c.text);
            Click(sheet, IDOK);
            stayed = sheet->isVisible();
        });
        EXPECT_EQ(RunProjectOptions(*doc, 0, nullptr), IDCANCEL);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(song->GetMetronome(), before);
    }
}

// MIDI Out: what "Transmit MIDI Start/Continue/Stop/Clock" and SPP enable.
TEST_F(ProjectOptionsTest, MidiOutEnablingTable)
{
    // The page is used without a sheet, so the test initialises and shows it before looking up any
    // control.
    CMidiOutPropPage page;
    page.EnsureInitialized();
    page.show();
    auto enabled = [&](int id) { return GetDlgItem(&page, id)->isEnabled(); };
    // The steps build on each other. Switching the clock off disables SPP and the delay but keeps
    // the SPP tick: when the clock comes back in the fifth step, the delay is enabled again
    // without another click. A click of 0 checks the starting state.
    const struct { int click; bool start, spp, delay, port; } steps[] = {
        {0, false, false, false, false},
        {CMidiOutPropPage::kSendClockId, true, true, false, true},
        {CMidiOutPropPage::kSendSppId, true, true, true, true},
        {CMidiOutPropPage::kSendClockId, false, false, false, false},
        {CMidiOutPropPage::kSendClockId, true, true, true, true},
        {CMidiOutPropPage::kSendSppId, true, true, false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.click);
        if (s.click)
            Click(&page, s.click);
        EXPECT_EQ(enabled(CMidiOutPropPage::kStartNeverContinueId), s.start);
        EXPECT_EQ(enabled(CMidiOutPropPage::kSendSppId), s.spp);
        EXPECT_EQ(enabled(CMidiOutPropPage::kLocateDelayId), s.delay);
        EXPECT_EQ(enabled(CMidiOutPropPage::kSyncPortId), s.port);
        // MMC does not depend on the clock or SPP and stays enabled through every step.
        EXPECT_TRUE(enabled(CMidiOutPropPage::kSendMmcId));
    }
}

// The file names follow the tab order, so a page that is moved or added needs its name and the
// loop's count changed too.
TEST_F(ProjectOptionsTest, PicturesOfEveryPage)
{
    auto answer = AnswerModal<CGenPropertySheet>(IDCANCEL, [](CGenPropertySheet* sheet) {
        const char* names[] = {"project-options-metronome.png", "project-options-midi-input.png",
                               "project-options-midi-out.png", "project-options-clock-page.png"};
        for (int i = 0; i < 4; ++i) {
            ClickTab(sheet, i);
            SavePicture(sheet, names[i]);
        }
        // Cancel remembers the page it closes on, so going back to the first tab keeps page 0 for
        // the other tests.
        ClickTab(sheet, 0);
    });
    RunProjectOptions(*doc, -1, nullptr);
    EXPECT_TRUE(answer->Answered());
}

}  // namespace
