// "Colors" with real clicks: live changes through the system-colour choices, "Use Specific
// Color", the colour chooser and Defaults; Cancel putting every colour back; OK with and without
// saving; the wallpaper stored at once; and the dialog's picture.
#include "OptionsTestKit.h"

#include "options/OptionsHost.h"
#include "options/ScreenColorsDlg.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DisplayColorOverride.h"
#include "settings/RegKey.h"
#include "support/TestHome.h"
#include "ui/ColorSwatch.h"
#include "ui/ScreenColors.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QListWidget>
#include <QPushButton>

namespace {

// Keeps each wallpaper request in the order it came, so a test can check both the choices and how
// many were applied.
class CWallpaperHost : public IOptionsHost {
public:
    void ApplyWallpaper(int mode, const std::string& path) override { applied.push_back({mode, path}); }
    std::vector<std::pair<int, std::string>> applied;
};

class ScreenColorsDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        RegUnloadAll();
        // Fixes the colour count at 2^24 = 16,777,216 before the colours are loaded, so the
        // results do not hang on the machine's display.
        OverrideDisplayColorCount(1u << 24);
        InitScreenColors();
        IOptionsHost::Install(&host);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so it is uninstalled before it is destroyed.
        IOptionsHost::Install(nullptr);
        CScreenColorsDlg::SetWallpaperPicker({});
        OverrideDisplayColorCount(0);
        // One test switches saving off; this keeps that choice from reaching the next test.
        SetSaveScreenColors(true);
        RegUnloadAll();
        InitScreenColors();
    }
    // Hides the kit's functions of the same name inside these tests. The click lands 6 pixels from
    // the left edge, on the box of a check or radio button and not on the empty space beside a
    // short label.
    static void Click(QWidget* dlg, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(dlg, id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Scrolling comes first because the item's rectangle is in viewport coordinates and moves with
    // the scroll position. The click goes to the viewport, which is the widget that receives a
    // list's mouse events.
    static void Select(CScreenColorsDlg* dlg, int row)
    {
        QListWidget* list = dlg->GetList();
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->currentRow(), row);
    }

    TestHome home;
    CWallpaperHost host;
};

TEST_F(ScreenColorsDlgTest, CancelAfterLiveChangesRestoresEveryColour)
{
    std::vector<uint32_t> before;
    for (int i = 0; i < kScreenColorCount; ++i)
        before.push_back(GetScreenColorValue(i));
    auto answer = AnswerModal<CScreenColorsDlg>(IDCANCEL, [](CScreenColorsDlg* dlg) {
        Select(dlg, scDrawing);
        Click(dlg, CScreenColorsDlg::kFirstScreenId + 1);  // "Window Text"
        // The entry holds a reference to the system colour, not its RGB value; the swatch shows
        // the colour that the reference stands for.
        EXPECT_EQ(GetScreenColorValue(scDrawing), uint32_t(kSysWindowText));
        EXPECT_EQ(dlg->GetSwatch()->GetColor(), GetSysColor(COLOR_WINDOWTEXT));
        Select(dlg, scWindowBackground);
        Click(dlg, CScreenColorsDlg::kSpecificId);
        // "Use Specific Color" replaces the reference with the RGB value the system colour has at
        // present.
        EXPECT_EQ(GetScreenColorValue(scWindowBackground), GetSysColor(COLOR_WINDOW));
        Select(dlg, scMarkers);
        Click(dlg, CScreenColorsDlg::kDefaultsId);
        // Markers is the selected entry, yet Drawing is back at its default: Defaults is not
        // limited to the selection.
        EXPECT_EQ(GetScreenColorValue(scDrawing), RGB(188, 255, 188));
        Select(dlg, scRules);
        Click(dlg, CScreenColorsDlg::kFirstScreenId + 5);
        SavePicture(dlg, "colors.png");
    });
    ShowScreenColorsDlg(nullptr);
    EXPECT_TRUE(answer->Answered());
    // Compares the raw entries, so a system-colour reference must come back as a reference and not
    // as an equal RGB value.
    for (int i = 0; i < kScreenColorCount; ++i)
        EXPECT_EQ(GetScreenColorValue(i), before[i]) << i;
}

// The chooser's changes show at once and are kept by its OK; its Cancel puts the entry back.
TEST_F(ScreenColorsDlgTest, ColourChooserPreviewAndCancel)
{
    const uint32_t events = GetScreenColorValue(scEvents);
    auto answer = AnswerModal<CScreenColorsDlg>(IDOK, [](CScreenColorsDlg* dlg) {
        Select(dlg, scEvents);
        const uint32_t was = GetScreenColorValue(scEvents);
        // Id 0 because the lambda closes the chooser itself with reject() or accept(); the helper
        // clicks a button only while the dialog is still visible.
        auto chooser = AnswerModal<QColorDialog>(0, [](QColorDialog* c) {
            c->setCurrentColor(QColor(10, 20, 30));
            // The preview reaches the screen colours before the chooser is closed.
            EXPECT_EQ(GetScreenColorValue(scEvents), RGB(10, 20, 30));
            c->reject();
        });
        Click(dlg, CScreenColorsDlg::kChooseColorId);
        EXPECT_TRUE(chooser->Answered());
        EXPECT_EQ(GetScreenColorValue(scEvents), was);
        chooser = AnswerModal<QColorDialog>(0, [](QColorDialog* c) {
            c->setCurrentColor(QColor(40, 50, 60));
            c->accept();
        });
        Click(dlg, CScreenColorsDlg::kChooseColorId);
        EXPECT_EQ(dlg->GetSwatch()->GetColor(), RGB(40, 50, 60));
        Click(dlg, CScreenColorsDlg::kSaveId);  // not for the next session
    });
    ShowScreenColorsDlg(nullptr);
    EXPECT_TRUE(answer->Answered());
    // Guards the test itself: if the colour had been this one from the start, the checks around it
    // would prove nothing.
    EXPECT_NE(events, RGB(40, 50, 60));
    // Kept for this run, not saved.
    EXPECT_EQ(GetScreenColorValue(scEvents), RGB(40, 50, 60));
    EXPECT_FALSE(GetSaveScreenColors());
    // The fallback 1 comes back, which shows that no colour was written for Events.
    EXPECT_EQ(CRegKey("Colors").GetDword("Events", 1), 1u);
    // Unloading the registry and loading the colours again stands in for the next run, where the
    // unsaved colour is gone.
    RegUnloadAll();
    InitScreenColors();
    EXPECT_EQ(GetScreenColorValue(scEvents), events);
}

TEST_F(ScreenColorsDlgTest, OkWithSavingKeepsThemForTheNextRun)
{
    auto answer = AnswerModal<CScreenColorsDlg>(IDOK, [](CScreenColorsDlg* dlg) {
        Select(dlg, scLoopPoints);
        Click(dlg, CScreenColorsDlg::kFirstScreenId + 2);
    });
    ShowScreenColorsDlg(nullptr);
    RegUnloadAll();
    InitScreenColors();
    EXPECT_EQ(GetScreenColorValue(scLoopPoints), uint32_t(kSysButtonFace));
    // What is stored is the system-colour reference, so the entry still follows the system's
    // button face in a later run.
    EXPECT_EQ(CRegKey("Colors").GetDword("Loop Points", 0), uint32_t(kSysButtonFace));
}

// Wallpaper choices are applied and stored at once and stay after Cancel.
TEST_F(ScreenColorsDlgTest, WallpaperIsStoredAtOnce)
{
    std::string pickerFolder;
    // Stands in for the file dialog. It holds references to locals of this test, so TearDown's
    // reset of the picker matters even when the test stops early.
    CScreenColorsDlg::SetWallpaperPicker([&](QWidget*, const QString&, const QString& folder) {
        pickerFolder = folder.toStdString();
        return home.Path() + "/pictures/tile.bmp";
    });
    auto answer = AnswerModal<CScreenColorsDlg>(IDCANCEL, [this](CScreenColorsDlg* dlg) {
        Click(dlg, CScreenColorsDlg::kNoWallpaperId);
        // Read while the dialog is still open, so the value cannot have come from closing it. The
        // fallback "?" would show that nothing was stored.
        EXPECT_EQ(CRegKey().GetStringEx("Wallpaper", "?"), "-none-");
        // After a wallpaper choice the Cancel button reads "Close", as closing no longer takes
        // that choice back.
        EXPECT_EQ(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDCANCEL))->text(), "Close");
        Click(dlg, CScreenColorsDlg::kCustomWallpaperId);
        // Runs the event loop for a moment, so that work posted by the click is done before the
        // result is read.
        QTest::qWait(20);
        EXPECT_EQ(CRegKey().GetStringEx("Wallpaper", "?"), home.Path() + "/pictures/tile.bmp");
        // A cancelled choice goes back to the present mode.
        CScreenColorsDlg::SetWallpaperPicker([](QWidget*, const QString&, const QString&) { return std::string(); });
        // Makes Default the present mode first; the empty path from the picker then has to bring
        // the selection back from Custom to Default.
        Click(dlg, CScreenColorsDlg::kDefaultWallpaperId);
        Click(dlg, CScreenColorsDlg::kCustomWallpaperId);
        QTest::qWait(20);
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(GetDlgItem(dlg, CScreenColorsDlg::kDefaultWallpaperId))->isChecked());
    });
    ShowScreenColorsDlg(nullptr);
    EXPECT_TRUE(answer->Answered());
    EXPECT_EQ(CRegKey().GetStringEx("Wallpaper", "?"), "");
    // None, Custom and Default make three; the cancelled choice applies nothing. An assertion,
    // because the lines below index into the list.
    ASSERT_EQ(host.applied.size(), 3u);
    EXPECT_EQ(host.applied[0].first, CScreenColorsDlg::kWallpaperNone);
    EXPECT_EQ(host.applied[1], (std::pair<int, std::string>{CScreenColorsDlg::kWallpaperCustom, home.Path() + "/pictures/tile.bmp"}));
    EXPECT_EQ(host.applied[2].first, CScreenColorsDlg::kWallpaperDefault);
    EXPECT_FALSE(pickerFolder.empty());
}

}  // namespace
