// The clips pane's commands reached from the menus: printing (File > Print, Print Preview, Print
// Setup), View Options, and its context menu asking the same handlers as the main menus.
#include "TrackViewFixture.h"

#include "editing/ClipboardSong.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "settings/RegKey.h"
#include "views/track/ClipsPrint.h"
#include "views/track/ClipsView.h"
#include "views/track/ClipsViewEditor.h"
#include "views/track/TrackViewOptionsDlg.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QFile>
#include <QPrinter>
#include <QTimer>

namespace {

class ClipsMenusTest : public TrackViewFixture {
protected:
    void SetUp() override
    {
        TrackViewFixture::SetUp();
        frame = OpenFrame(std::string());
        ASSERT_NE(frame, nullptr);
        pane = frame->GetClipsPane();
        ASSERT_NE(pane, nullptr);
    }
    // Runs a command from the main menu and answers the modal window it opens.
    std::string RunAnswering(int id, const std::function<void(QWidget*)>& answer)
    {
        std::string title;
        AnswerNextModal([&](QWidget* modal) {
            title = modal->metaObject()->className();
            answer(modal);
        });
        EXPECT_TRUE(app->RunCommand(id)) << id;
        return title;
    }

    CTrackViewFrame* frame = nullptr;
    CClipsView* pane = nullptr;
};

} // namespace

TEST_F(ClipsMenusTest, PrintingIsOfferedFromTheMainMenuAndDrawsThePane)
{
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP}) {
        CCmdUI ui(id);
        ASSERT_TRUE(app->RouteCommand(id, &ui)) << id;
        EXPECT_TRUE(ui.IsEnabled()) << id;
    }
    EXPECT_EQ(RunAnswering(ID_FILE_PRINT_PREVIEW, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }),
              "QPrintPreviewDialog");
    EXPECT_EQ(RunAnswering(ID_FILE_PRINT_SETUP, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }),
              "QPageSetupDialog");

    // The page itself: the pane as drawn, into a PDF file.
    const QString pdf = QString::fromStdString(home.File("clips.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    RenderClipsPane(pane, printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 500);
}

TEST_F(ClipsMenusTest, ViewOptionsStoreWhatThePaneDraws)
{
    ASSERT_TRUE(pane->GetSettings().drawClipNames);
    RunAnswering(ID_CLIPS_VIEW_OPTIONS, [](QWidget* w) {
        auto* dlg = dynamic_cast<CTrackViewOptionsDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dynamic_cast<QAbstractButton*>(GetDlgItem(dlg, CTrackViewOptionsDlg::kClipNamesId))->setChecked(false);
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_FALSE(pane->GetSettings().drawClipNames);
    EXPECT_EQ(CRegKey("Track View").GetDword("DrawClipNames", 1), 0u);
}

TEST_F(ClipsMenusTest, ContextMenuItemsAreEnabledAsTheMainMenusShowThem)
{
    CClipsViewEditor* editor = CClipsViewEditor::Of(pane);
    ASSERT_NE(editor, nullptr);
    CClipboardSong::Get().Clear();
    // Options and printing are the pane's; paste needs a clipboard; a view nobody offers is off.
    EXPECT_TRUE(editor->IsMenuCommandEnabled(ID_CLIPS_VIEW_OPTIONS));
    EXPECT_TRUE(editor->IsMenuCommandEnabled(ID_CLIPS_DRAG_DROP_OPTIONS));
    EXPECT_FALSE(editor->IsMenuCommandEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(editor->IsMenuCommandEnabled(ID_VIEW_PANEL));
}
