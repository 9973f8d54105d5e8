// The audio view's two dialogs on their own: Node Properties (the value's range by the node's
// kind, the first node's fixed time) and Audio Event Properties (time and sample following each
// other while typed, the ranges taken on OK). Pictures go to build/test/test-output/audio.
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "props/DisplayOptions.h"
#include "props/PropTime.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "support/TestPaths.h"
#include "ui/ActiveSong.h"
#include "views/audio/AudioEventPropsDlg.h"
#include "views/audio/NodePropertiesDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <climits>
#include <memory>

namespace {

// Drives both dialogs without a modal loop: a test builds one on the fixture's song, shows it,
// types into its fields with key events, calls OnCommand itself and then reads the getters.
// Message boxes go to a hook that stores their text and answers OK, so a refused value cannot
// block the run. Fields are looked up by control id, and the cast yields null when the control is
// not a line edit.
QLineEdit* Edit(QWidget* dlg, int id)
{
    return dynamic_cast<QLineEdit*>(GetDlgItem(dlg, id));
}

// A folder that already exists is fine for mkpath, and the extension in the name picks the picture
// format. A failed save marks the test failed but lets it go on.
void Grab(QWidget* w, const char* name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/audio");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
}

class AudioViewDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        // The hook captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        doc = std::make_unique<CTunemillDoc>(16);
        SetActiveSong(doc->GetSong());
        // Program-wide time-entry format, set for each test so that none depends on what an
        // earlier one left; 0 would be SMPTE.
        DisplayTimeMBT = 1;
    }
    void TearDown() override
    {
        // Cleared before the document goes, because the active song was taken from that document.
        SetActiveSong(nullptr);
        doc.reset();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    // Types over the field's text as the user does, then presses the button.
    static void Type(QWidget* dlg, int id, const QString& text)
    {
        QLineEdit* e = Edit(dlg, id);
        // Leaves only this helper on failure; the calling test carries on.
        ASSERT_NE(e, nullptr) << id;
        // Makes the first key replace the old text; otherwise the typed characters would be added
        // to it.
        e->selectAll();
        // Key by key, so the dialog also sees each unfinished text, which setText would not
        // reproduce.
        QTest::keyClicks(e, text);
    }

    std::unique_ptr<CTunemillDoc> doc;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(AudioViewDialogs, NodeValuesStayInTheirKindsRange)
{
    // Texts have two decimals and the dialog's number counts hundredths: "6.02" is 602 and
    // "100.00" is 10000. The refused texts lie one hundredth outside the range. For kind 64 both
    // 0.01 and -0.01 are refused, which leaves 0 alone.
    struct Case {
        int kind;
        const char* tooHigh;
        const char* highest;
        const char* tooLow;
        const char* lowest;
        int32_t highestValue;
        const char* unit;
    } const cases[] = {
        {CNodePropertiesDlg::kVolume, "6.03", "6.02", "-96.01", "-96.00", 602, "dB"},
        {CNodePropertiesDlg::kPan, "100.01", "100.00", "-100.01", "-100.00", 10000, "%"},
        {64, "0.01", "0.00", "-0.01", "0.00", 0, ""},
    };
    for (const Case& c : cases) {
        for (const char* refused : {c.tooHigh, c.tooLow}) {
            CNodePropertiesDlg dlg(doc->GetSong(), 2, -9600, 0, 100, c.kind, true);
            dlg.show();
            Type(&dlg, CNodePropertiesDlg::kValueId, QString::fromLatin1(refused));
            // Refused: the dialog stays open on the field, the caller's number unchanged.
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
            EXPECT_TRUE(dlg.isVisible()) << c.kind << " " << refused;
            // The dialog was built with value 0, so 0 here shows that the refused text was neither
            // stored nor clamped to the limit.
            EXPECT_EQ(dlg.GetValue(), 0) << c.kind << " " << refused;
        }
        CNodePropertiesDlg dlg(doc->GetSong(), 2, -9600, 0, 100, c.kind, true);
        dlg.show();
        EXPECT_EQ(dynamic_cast<QLabel*>(GetDlgItem(&dlg, CNodePropertiesDlg::kUnitId))->text(), c.unit);
        // The limit itself has to be accepted.
        Type(&dlg, CNodePropertiesDlg::kValueId, QString::fromLatin1(c.highest));
        Type(&dlg, CNodePropertiesDlg::kTimeId, QStringLiteral("4410"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_FALSE(dlg.isVisible()) << c.kind;
        EXPECT_EQ(dlg.result(), IDOK) << c.kind;
        EXPECT_EQ(dlg.GetValue(), c.highestValue) << c.kind;
        EXPECT_EQ(dlg.GetTime(), 4410) << c.kind;
    }
    // The first node: its time cannot change; Cancel keeps the caller's numbers.
    CNodePropertiesDlg first(doc->GetSong(), 0, -9600, -602, 0, CNodePropertiesDlg::kVolume, false);
    first.show();
    EXPECT_FALSE(Edit(&first, CNodePropertiesDlg::kTimeId)->isEnabled());
    // The caller's -602 hundredths, formatted.
    EXPECT_EQ(Edit(&first, CNodePropertiesDlg::kValueId)->text(), "-6.02");
    Grab(&first, "node-properties.png");
    // Would be 300 if taken; typing alone must not reach the number that GetValue returns.
    Type(&first, CNodePropertiesDlg::kValueId, QStringLiteral("3.00"));
    first.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    EXPECT_EQ(first.GetValue(), -602);
}

TEST_F(AudioViewDialogs, EventTimeAndSampleFollowEachOtherWhileTyped)
{
    CSeq* song = doc->GetSong();
    CAudEvent* audio = CAudEvent::Create();
    ASSERT_NE(audio, nullptr);
    audio->SetDuration(22050);
    audio->SetDescription("Kick");
    CEvent event;
    event.InitAudio(audio);
    event.SetTime(240);
    event.SetAudioVelocity(100);
    const int64_t start = song->TicksToSamples(240);
    CAudioEventPropsDlg dlg(song, event, start, nullptr);
    dlg.show();
    EXPECT_EQ(Edit(&dlg, CAudioEventPropsDlg::kSampleId)->text(), QString::number(start));
    EXPECT_EQ(Edit(&dlg, CAudioEventPropsDlg::kNameId)->text(), "Kick");
    EXPECT_FALSE(Edit(&dlg, CAudioEventPropsDlg::kAnchorId)->isEnabled());
    // The trailing space closes the number, so 220500 would not match.
    EXPECT_TRUE(dynamic_cast<QLabel*>(GetDlgItem(&dlg, CAudioEventPropsDlg::kDurationId))->text().startsWith("22050 "));
    Grab(&dlg, "event-properties.png");

    // A time typed gives its sample, a sample typed its time.
    auto timeText = [song](int32_t ticks) {
        std::string text;
        CPropTime(ticks, 0, INT32_MAX).Format(text, song);
        return text;
    };
    // Two bars of four quarter notes, the start of bar 3: with a timebase of 480 that is tick
    // 3840.
    const std::string bar3 = timeText(2 * 4 * song->GetTimebase());
    Type(&dlg, CAudioEventPropsDlg::kTimeId, QString::fromStdString(bar3));
    EXPECT_EQ(Edit(&dlg, CAudioEventPropsDlg::kSampleId)->text(),
              QString::number(song->TicksToSamples(2 * 4 * song->GetTimebase())));
    // One quarter note, computed from ticks so that the sample converts back to a whole tick.
    const int64_t sample = song->TicksToSamples(song->GetTimebase());
    Type(&dlg, CAudioEventPropsDlg::kSampleId, QString::number(sample));
    EXPECT_EQ(Edit(&dlg, CAudioEventPropsDlg::kTimeId)->text().toStdString(), timeText(song->GetTimebase()));
    // Velocity 0 is taken, with the rest.
    Type(&dlg, CAudioEventPropsDlg::kVelocityId, QStringLiteral("0"));
    Type(&dlg, CAudioEventPropsDlg::kNameId, QStringLiteral("Snare"));
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    // If OK was refused, the last message box text explains why.
    ASSERT_EQ(dlg.result(), IDOK) << (messages.empty() ? "" : messages.back());
    // The event came in with velocity 100, so 0 must come from the field.
    EXPECT_EQ(dlg.GetVelocity(), 0);
    // The sample was typed after the time, so it decides both results: one quarter note, not bar
    // 3.
    EXPECT_EQ(dlg.GetSample(), sample);
    EXPECT_EQ(dlg.GetTime(), song->GetTimebase());
    EXPECT_EQ(dlg.GetName(), "Snare");
}
