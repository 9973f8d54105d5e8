// The RealAudio encoding job as the user meets it: the two-page settings sheet keeps what was
// typed and chosen (also when it opens again), refuses to leave its Formats page with no format,
// and Encode without an encoder library answers 2 with a message saying why, writing nothing. An
// encoder library of the tests' own shows what the job hands such a library.
#include "support/ModalAnswer.h"

#include "app/RealAudioExport.h"
#include "app/RealAudioPages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Drives the export job through the modal settings sheet and through direct calls, then checks its
// fields, return codes and files. The clicks for a sheet are queued first in a ModalAnswers
// object, since RunSettings and ExportRealAudio do not return until the sheet is closed; the
// queued lambda runs inside that call. Message boxes never wait for a user: a hook answers them
// and keeps their text in boxes, which the checks read afterwards. Paths for the wave, the output
// and the fake libraries lie under the fixture's home folder.
class RealAudioExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        SetMessageBoxHook([this](const QString& text, const QString& caption, unsigned) {
            boxes.push_back(caption.toStdString() + ": " + text.toStdString());
            return IDOK;
        });
    }
    // The hook captures this, so it has to go before the fixture does; a later box would otherwise
    // write into a destroyed vector.
    void TearDown() override { SetMessageBoxHook(nullptr); }

    // Gives null when the id is absent or belongs to another kind of control. Callers use the
    // result unchecked, so a wrong id crashes the test instead of failing one check.
    static QAbstractButton* Button(QWidget* w, int id) { return dynamic_cast<QAbstractButton*>(GetDlgItem(w, id)); }
    static QLineEdit* Edit(QWidget* w, int id) { return qobject_cast<QLineEdit*>(GetDlgItem(w, id)); }
    // Each format's variant buttons start ten ids after those of the format before: format 2,
    // variant 1 is IDC_VARIANT + 21. Variants must stay below ten or they would run into the next
    // format.
    static int Variant(int format, int v) { return CRealAudioFormatsDlg::IDC_VARIANT + 10 * format + v; }
    // Saves a picture for a person to look at; it is compared with nothing, and only a failed save
    // counts as a failure.
    static void Grab(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }
    // Follows the active tab, so a page pointer has to be fetched again after Tab has changed the
    // page.
    static QWidget* Page(QWidget* sheet) { return static_cast<CPropertySheet*>(sheet)->GetActivePage(); }
    // The sheet may refuse the change, and this reports nothing about it; compare Page before and
    // after to find out. Pending events are run so that the new page is settled when the caller
    // looks at it.
    static void Tab(QWidget* sheet, int index)
    {
        static_cast<CPropertySheet*>(sheet)->GetTabControl()->setCurrentIndex(index);
        QApplication::processEvents();
    }
    // The formats ticked on the page, in check-box order.
    static std::vector<bool> Ticked(QWidget* page)
    {
        std::vector<bool> out;
        for (int f = 0; f < CRealAudioExport::kFormatCount; ++f)
            out.push_back(Button(page, CRealAudioFormatsDlg::IDC_FORMAT + f)->isChecked());
        return out;
    }

    TestHome home;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(RealAudioExportTest, TheSheetKeepsItsChoicesAndEncodeWithoutAnEncoderWritesNothing)
{
    const std::string destination = home.Path() + "/song.rm";
    CRealAudioExport job(home.Path() + "/mix.wav", destination, std::string());
    // An empty encoder setting means that there is no encoder; the rest of this test rests on
    // that.
    EXPECT_FALSE(job.HasEncoder());

    ModalAnswers<> first({[&](QWidget* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("RealAudio Settings"));
        EXPECT_NE(GetDlgItem(sheet, IDHELP), nullptr);
        EXPECT_EQ(GetDlgItem(sheet, ID_APPLY_NOW), nullptr);
        QWidget* settings = Page(sheet);
        EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(settings, CRealAudioSettingsDlg::IDC_FILE_NAME))->text().toStdString(),
                  destination);
        // Typing adds to what the field holds, so the exact titles checked after the sheet closes
        // also show that the fields began empty.
        QTest::keyClicks(Edit(settings, CRealAudioSettingsDlg::IDC_TITLE), QStringLiteral("Evening Song"));
        QTest::keyClicks(Edit(settings, CRealAudioSettingsDlg::IDC_AUTHOR), QStringLiteral("A. Writer"));
        QTest::keyClicks(Edit(settings, CRealAudioSettingsDlg::IDC_COPYRIGHT), QStringLiteral("(c) 2024"));
        Button(settings, CRealAudioSettingsDlg::IDC_SELECTIVE_RECORD)->click();
        Grab(sheet, "realaudio-settings.png");

        // Formats: 28.8 Music (Stereo) at first; a group is enabled only while ticked.
        Tab(sheet, 1);
        QWidget* formats = Page(sheet);
        // The flags stand in check-box order; the one ticked at first, at index 1, is k288Music.
        EXPECT_EQ(Ticked(formats), (std::vector<bool>{false, true, false, false, false, false, false}));
        EXPECT_TRUE(Button(formats, Variant(CRealAudioExport::k288Music, 3))->isChecked());
        EXPECT_TRUE(Button(formats, Variant(CRealAudioExport::k288Music, 0))->isEnabled());
        EXPECT_FALSE(Button(formats, Variant(CRealAudioExport::kIsdn, 1))->isEnabled());
        // Nothing ticked: the page says so and cannot be left.
        Button(formats, CRealAudioFormatsDlg::IDC_FORMAT + CRealAudioExport::k288Music)->click();
        EXPECT_FALSE(Button(formats, Variant(CRealAudioExport::k288Music, 0))->isEnabled());
        // With no format ticked the sheet refuses this change, so the active page is still the
        // Formats page and exactly one box has been recorded.
        Tab(sheet, 0);
        EXPECT_EQ(Page(sheet), formats);
        EXPECT_EQ(boxes, std::vector<std::string>{"RealAudio Settings: Choose a least one format."});
        // Two formats are ticked before OK, as the page will not let itself be left without one.
        Button(formats, CRealAudioFormatsDlg::IDC_FORMAT + CRealAudioExport::kIsdn)->click();
        EXPECT_TRUE(Button(formats, Variant(CRealAudioExport::kIsdn, 1))->isEnabled());
        Button(formats, Variant(CRealAudioExport::kIsdn, 1))->click();
        Button(formats, CRealAudioFormatsDlg::IDC_FORMAT + CRealAudioExport::k144Voice)->click();
        Button(formats, Variant(CRealAudioExport::k144Voice, 2))->click();
        Grab(sheet, "realaudio-formats.png");
        Button(sheet, IDOK)->click();
    }});
    EXPECT_EQ(job.RunSettings(nullptr), IDOK);
    // Shows that the lambda really ran; without this count its checks could be skipped unseen.
    EXPECT_EQ(first.Answered(), 1u);
    EXPECT_EQ(job.m_title, "Evening Song");
    EXPECT_EQ(job.m_author, "A. Writer");
    EXPECT_EQ(job.m_copyright, "(c) 2024");
    // Nothing in the sheet touched this option, so it keeps its starting value.
    EXPECT_FALSE(job.m_perfectPlay);
    EXPECT_TRUE(job.m_selectiveRecord);
    // k288Music at index 1 was unticked on the way, leaving just the two formats ticked after the
    // refusal, at 3 and 5.
    EXPECT_EQ(job.m_chosen, (std::array<bool, 7>{false, false, false, true, false, true, false}));
    EXPECT_EQ(job.m_variant[CRealAudioExport::kIsdn], 1);
    EXPECT_EQ(job.m_variant[CRealAudioExport::k144Voice], 2);

    // Opened again, the sheet shows what was chosen; Cancel leaves the job as it was.
    ModalAnswers<> second({[&](QWidget* sheet) {
        // The sheet opens on its settings page again, although the first one was closed from the
        // Formats page.
        QWidget* settings = Page(sheet);
        EXPECT_EQ(Edit(settings, CRealAudioSettingsDlg::IDC_TITLE)->text(), QStringLiteral("Evening Song"));
        EXPECT_TRUE(Button(settings, CRealAudioSettingsDlg::IDC_SELECTIVE_RECORD)->isChecked());
        Tab(sheet, 1);
        QWidget* formats = Page(sheet);
        EXPECT_EQ(Ticked(formats), (std::vector<bool>{false, false, false, true, false, true, false}));
        EXPECT_TRUE(Button(formats, Variant(CRealAudioExport::kIsdn, 1))->isChecked());
        EXPECT_TRUE(Button(formats, Variant(CRealAudioExport::k144Voice, 2))->isChecked());
        Button(sheet, IDCANCEL)->click();
    }});
    EXPECT_EQ(job.RunSettings(nullptr), IDCANCEL);
    EXPECT_EQ(second.Answered(), 1u);

    // No encoder library: refused with the reason, and nothing written.
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(home.Path()), {}); };
    // Counted right before Encode, so whatever the sheets may have left does not matter. The
    // iterator lists only the top level of the folder.
    const auto before = entries();
    EXPECT_EQ(job.Encode(nullptr), CRealAudioExport::encodeRefused);
    EXPECT_NE(job.GetMessage().find("no RealAudio encoder library is installed"), std::string::npos) << job.GetMessage();
    EXPECT_NE(job.GetMessage().find("RealAudioEncoder"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(destination));
    // Catches a stray file under another name, which the check on the destination alone would
    // miss.
    EXPECT_EQ(entries(), before);
}

TEST_F(RealAudioExportTest, AnEncoderSettingThatIsNoLibraryIsRefusedAndNeverSearchedFor)
{
    const std::string notALibrary = home.Path() + "/encoder.so";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything tries to load it.
    std::ofstream(notALibrary) << "not a library";
    const std::string libm = "/lib/x86_64-linux-gnu/libm.so.6";
    // The bare name comes first because the system loader could find libm.so.6 on its search path;
    // it must be refused for its form, before any such search.
    const struct {
        std::string setting;
        const char* says;
    } cases[] = {
        {"libm.so.6", "is not named by an absolute path"},
        {home.Path() + "/missing.so", "could not be loaded"},
        {notALibrary, "could not be loaded"},
        // A library that loads but offers none of the entry points.
        {libm, "is no RealAudio encoder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Only this case depends on the machine, so it is skipped where the library is not at that
        // path.
        if (c.setting == libm && !std::filesystem::exists(libm))
            continue;
        const std::string destination = home.Path() + "/out.rm";
        CRealAudioExport job(home.Path() + "/mix.wav", destination, c.setting);
        EXPECT_EQ(job.Encode(nullptr), CRealAudioExport::encodeRefused);
        // The test makes no mix.wav, so this also shows that the encoder is what gets reported,
        // not the absent source.
        EXPECT_NE(job.GetMessage().find(c.says), std::string::npos) << job.GetMessage();
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

TEST_F(RealAudioExportTest, TheExportsRealMediaLegShowsTheRefusalAndRendersNothing)
{
    // The ending is matched without regard to case, and .rts counts as well as .rm.
    EXPECT_TRUE(IsRealMediaPath("/a/Song.RM"));
    EXPECT_TRUE(IsRealMediaPath("b.rts"));
    EXPECT_FALSE(IsRealMediaPath("c.wav"));
    const std::string destination = home.Path() + "/song.rm";
    // Goes up each time the export asks for audio. The callback would report success, so a zero
    // afterwards means it was not called.
    int rendered = 0;
    // OK can be pressed at once, since one format is ticked from the start.
    ModalAnswers<> ok({[](QWidget* sheet) { Button(sheet, IDOK)->click(); }});
    EXPECT_EQ(ExportRealAudio(nullptr, destination, std::string(), [&](const std::string&) { return ++rendered > 0; }),
              CRealAudioExport::encodeRefused);
    EXPECT_EQ(rendered, 0) << "no audio is rendered for an encoder that is not there";
    // Stops the test here when no box came, because the next line reads the first one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("no RealAudio encoder library is installed"), std::string::npos) << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(destination));
    // Cancel in the sheet: nothing at all.
    boxes.clear();
    ModalAnswers<> cancel({[](QWidget* sheet) { Button(sheet, IDCANCEL)->click(); }});
    // Cancelling has a value of its own, -1, apart from the refusal above, and shows no message.
    EXPECT_EQ(ExportRealAudio(nullptr, destination, std::string(), [&](const std::string&) { return ++rendered > 0; }), -1);
    EXPECT_TRUE(boxes.empty());
}

#ifdef HD_REALAUDIO_STUB
TEST_F(RealAudioExportTest, AnEncoderGetsOneRequestPerFormatInItsFolder)
{
    // The tests' encoder writes each request's bytes to its output file.
    const std::string folder = home.Path() + "/song-rm";
    // With more than one format the destination names a folder, not a file. The macro must be a
    // string literal, as it is joined to the "/" before it.
    CRealAudioExport job(home.Path() + "/mix.wav", folder, hd::test::BuildPath() + "/" HD_REALAUDIO_STUB);
    ASSERT_TRUE(job.HasEncoder());
    job.m_title = "T";
    job.m_perfectPlay = true;
    // Sets the job's fields directly, without a sheet: the first and the last format are chosen.
    job.m_chosen = {true, false, false, false, false, false, true};
    // Variant 1 of 28.8 Voice gives code 13; 14.4 Music keeps its starting variant, which gives
    // 14.
    job.m_variant[CRealAudioExport::k288Voice] = 1;
    EXPECT_EQ(job.Encode(nullptr), CRealAudioExport::encodeDone);
    // 28.8 Voice's Wideband (13) comes before 14.4 Music's low rate (14).
    for (int code : {13, 14}) {
        std::ifstream in(folder + "/format" + std::to_string(code) + ".rm", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The size is checked before the copy, which would otherwise read past the end of a short
        // file. The stub writes 3612 bytes, so this also ties the struct to that size.
        ASSERT_EQ(bytes.size(), sizeof(SRealAudioRequest)) << code;
        SRealAudioRequest r;
        // Copying the bytes avoids reading a struct through a char buffer that may not be aligned
        // for it.
        std::memcpy(&r, bytes.data(), sizeof r);
        // The stub takes the source from the start of the request and the output from byte 260, so
        // these two checks also guard the layout it relies on.
        EXPECT_STREQ(r.source, (home.Path() + "/mix.wav").c_str());
        EXPECT_STREQ(r.output, (folder + "/format" + std::to_string(code) + ".rm").c_str());
        EXPECT_STREQ(r.title, "T");
        EXPECT_EQ(r.format, code);
        EXPECT_EQ(r.sixteen, 16);
        EXPECT_EQ(r.perfectPlay, 1);
        // The job was never told to set this, so it arrives as 0 while perfectPlay arrives as 1.
        EXPECT_EQ(r.selectiveRecord, 0);
    }
    std::ifstream order(folder + "/order.txt");
    const std::string calls((std::istreambuf_iterator<char>(order)), {});
    // DoInit clears the stub's list and notes "init", each DoEncode adds its code, and DoEnd
    // writes the line with "end". One init and one end therefore enclose both formats; a session
    // for each format would give another text.
    EXPECT_EQ(calls, "init 13 14 end\n");
}
#endif
