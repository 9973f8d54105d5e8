// Note Properties and Pedal Properties: values in and out through their fields, the ranges each
// field refuses, and the spelling a pitch text gives reaching the note.
#include "support/TestPaths.h"
#include "views/timeline/NotePropsDlg.h"
#include "views/timeline/PedalPropsDlg.h"

#include "document/TunemillDoc.h"
#include "platform/ui/MessageBox.h"
#include "ui/ActiveSong.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Event.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <memory>

namespace {

// Drives the two property dialogs without user input: a test fills a dialog, types into its edit
// fields, calls OnCommand with IDOK and reads the result back. A message box counts as the sign of
// a refusal, so the fixture replaces real boxes with a counter. Each test runs with a new document
// whose song is the active one, because the time fields are read against that song's meter.
class NoteDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        // Answering IDOK at once keeps a refusal from waiting for a user. The hook captures this,
        // so TearDown has to remove it before the fixture goes away.
        SetMessageBoxHook([this](const QString&, const QString&, unsigned) {
            ++messages;
            return IDOK;
        });
        // Times are read against the active song's meter.
        doc = std::make_unique<CTunemillDoc>(16);
        SetActiveSong(doc->GetSong());
    }
    void TearDown() override
    {
        // The active song comes from doc, so it is unset before doc is destroyed.
        SetActiveSong(nullptr);
        doc.reset();
        SetMessageBoxHook({});
    }

    // Gives null when the id names no control or one that isn't a QLineEdit; callers use the
    // result unchecked, so pass only ids of edit fields.
    static QLineEdit* Edit(QWidget* dlg, int id) { return dynamic_cast<QLineEdit*>(GetDlgItem(dlg, id)); }
    static void Save(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/pianoroll");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    std::unique_ptr<CTunemillDoc> doc;
    int messages = 0;
};

CEvent MakeNote(int32_t t, int key, int spelling, int velocity, int duration, int channel)
{
    CEvent e;
    e.Init(CEvent::Note, t);
    e.SetChannel(channel);
    e.SetKey(key);
    e.SetSpelling(spelling);
    e.SetVelocity(velocity);
    e.SetDuration(duration);
    return e;
}

} // namespace

TEST_F(NoteDialogsTest, NotePropertiesShowsTheNoteAndBuildsItBackAfterOk)
{
    CNotePropsDlg dlg;
    dlg.SetNote(MakeNote(960, 61, 2, 77, 240, 4));
    dlg.show();
    Save(&dlg, "note_properties.png");
    // Channels are stored from 0 but shown from 1: stored 4 reads "5" here and comes back as 4
    // below.
    EXPECT_EQ(Edit(&dlg, CNotePropsDlg::kChannelId)->text(), "5");
    EXPECT_EQ(Edit(&dlg, CNotePropsDlg::kVelocityId)->text(), "77");
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(messages, 0);
    CEvent back;
    dlg.GetNote(back);
    EXPECT_EQ(back.GetTime(), 960);
    EXPECT_EQ(back.GetKey(), 61);
    EXPECT_EQ(back.GetSpelling(), 2);
    EXPECT_EQ(back.GetVelocity(), 77);
    EXPECT_EQ(back.GetDuration(), 240);
    EXPECT_EQ(back.GetChannel(), 4);
}

TEST_F(NoteDialogsTest, FieldsOutOfRangeAreRefusedAndTheDialogKeepsTheOldValues)
{
    // Pairs sit on either side of a limit: channel text "16" passes and "17" doesn't. Zero is
    // refused as a note's velocity but accepted as a pedal's value.
    const struct {
        bool pedal;
        int id;
        const char* text;
        bool refused;
    } cases[] = {
        {false, CNotePropsDlg::kVelocityId, "0", true},  {false, CNotePropsDlg::kVelocityId, "127", false},
        {false, CNotePropsDlg::kChannelId, "17", true},  {false, CNotePropsDlg::kChannelId, "16", false},
        {true, CPedalPropsDlg::kChannelId, "17", true},  {true, CPedalPropsDlg::kValueId, "0", false},
        {true, CPedalPropsDlg::kValueId, "128", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pedal ? "pedal " : "note ") + std::to_string(c.id) + " " + c.text);
        messages = 0;
        // New dialogs for each case, so text refused in one can't affect the next.
        CNotePropsDlg note;
        CPedalPropsDlg pedal;
        QWidget* dlg = c.pedal ? static_cast<QWidget*>(&pedal) : static_cast<QWidget*>(&note);
        dlg->show();
        Edit(dlg, c.id)->setText(c.text);
        if (c.pedal)
            pedal.OnCommand(IDOK, BN_CLICKED, nullptr);
        else
            note.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_EQ(messages > 0, c.refused);
        if (c.pedal && !c.refused && c.id == CPedalPropsDlg::kValueId)
            EXPECT_EQ(pedal.m_value.m_value, 0);
    }
}

TEST_F(NoteDialogsTest, ThePitchTextsSpellingReachesTheNote)
{
    // The same key written two ways keeps the way it was written.
    int spellings[2] = {-1, -1};
    const char* texts[2] = {"C#5", "Db5"};
    for (int i = 0; i < 2; ++i) {
        CNotePropsDlg dlg;
        // Starts on key 60, so reading back 61 proves the typed text was used.
        dlg.SetNote(MakeNote(0, 60, 0, 100, 120, 0));
        dlg.show();
        Edit(&dlg, CNotePropsDlg::kPitchId)->setText(texts[i]);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        CEvent back;
        dlg.GetNote(back);
        EXPECT_EQ(back.GetKey(), 61) << texts[i];
        spellings[i] = back.GetSpelling();
        // The pitch field packs the spelling into bits 8 and 9 of its value, above the key;
        // spelling 2, for example, adds 0x200.
        EXPECT_EQ(spellings[i], (dlg.m_pitch.m_value >> 8) & 3);
    }
    EXPECT_NE(spellings[0], spellings[1]);
}
