// The designer's small dialogs on a panel with drawing controls, through real keys and clicks:
// "Undo History", "Snap to Grid", the widget bitmap chooser and the colour chooser.
#include "PanelDialogKit.h"
#include "PanelDrawingFixture.h"

#include "panels/dialogs/PanelMessageBox.h"
#include "panels/dialogs/SnapGridDlg.h"
#include "panels/dialogs/UndoHistoryDlg.h"
#include "panels/dialogs/WidgetBitmapDlg.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "support/MouseInput.h"
#include "support/TestHome.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>

#include <fstream>

namespace {

// A 24-bit BMP file of one colour.
void WriteBmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // BMP rows are padded to a multiple of 4 bytes. For w = 11: 24 * 11 + 31 = 295, divided by 32
    // gives 9, times 4 gives 36 bytes for 33 bytes of pixels.
    const int row = (24 * w + 31) / 32 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together. An 11
    // by 7 picture has 7 * 36 = 252 pixel bytes and a file size of 306.
    const uint32_t image = uint32_t(row * h), size = 54 + image;
    // Zero filling also settles the header fields that are not written below, such as the
    // compression, and the padding at the end of each row.
    std::vector<uint8_t> f(size, 0);
    // The header's numbers are little-endian, so they are written lowest byte first, whatever the
    // machine's own byte order is.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height means that the rows are stored from the bottom up. With a single colour
    // the order makes no difference to the picture.
    put32(22, uint32_t(h));
    f[26] = 1, f[28] = 24;
    put32(34, image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = f.data() + 54 + size_t(y) * row + 3 * x;
            // The format keeps a pixel as blue, green, red, the reverse of the parameter order.
            p[0] = b, p[1] = g, p[2] = r;
        }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

class CFolderHost : public CPanelHostDefaults {
public:
    // The pointer leads into the folder string, so it holds only until that string is changed or
    // destroyed.
    const char* GetPanelFolder() override { return folder.c_str(); }
    std::string folder;
};

class PanelDesignerDialogs : public PanelDrawing {
protected:
    PanelDesignerDialogs()
    {
        // The fixture's panel is replaced by one that has folderHost as its host, which is how the
        // bitmap chooser learns the panel folder. The root's size and state are set afterwards
        // because they belong to the new panel.
        panel = std::make_unique<CPanel>(&folderHost, nullptr);
        Root()->SetRect(0, 0, 400, 300);
        Root()->SetPortAddressed(true);
        Root()->RefreshActive();
        folderHost.folder = home.Path();
        // This folder is kept outside the panel and would carry over from one test to the next.
        // Empty, it lets the first chooser start in the panel folder.
        SetWidgetBitmapFolder("");
    }
    // Three sliders, all selected.
    std::vector<CWidget*> ThreeSelected()
    {
        std::vector<CWidget*> w;
        for (int i = 0; i < 3; ++i) {
            // The sliders stand at x = 20, 80 and 140 and are 40 wide, so they do not overlap.
            w.push_back(Add(kWidgetSlider, 20 + 60 * i, 20, 40, 120));
            panel->ToggleWidgetSelection(w.back());
        }
        return w;
    }
    // One colour step pushed per widget, each on that widget alone.
    void ThreeColourSteps(CPanelUndoHistory& history, const std::vector<CWidget*>& widgets)
    {
        for (size_t i = 0; i < widgets.size(); ++i) {
            // The look is set on the whole selection, so the selection is narrowed to one widget
            // first. After the loop only the last widget is still selected.
            panel->ClearSelection();
            panel->ToggleWidgetSelection(widgets[i]);
            // The reds are 10, 20 and 30, so a step applied to the wrong widget or left undone
            // shows up when the colours are compared.
            const uint32_t c = PanelRgb(10 * int(i + 1), 0, 0);
            // The action is created before the colour changes and completed after it, so that it
            // can take in the state on both sides. Setting the look outside this pair would leave
            // undo without the right colours.
            auto action = std::make_unique<CPanelUndoForegroundColor>(panel.get(), c);
            panel->SetSelectionLook(nullptr, &c, nullptr, nullptr);
            action->Complete();
            history.Push(std::move(action));
        }
    }
    std::vector<uint32_t> Colours(const std::vector<CWidget*>& widgets)
    {
        std::vector<uint32_t> out;
        for (CWidget* w : widgets)
            out.push_back(w->GetCtl()->GetForeColor());
        return out;
    }
    // Types a file name into the file dialog and accepts it with Enter.
    static void PickFile(QFileDialog* d, const std::string& path)
    {
        // "fileNameEdit" is the object name inside Qt's own file dialog. A native system dialog
        // has no such child, so this helper works only while the chooser shows the Qt one.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // A bare name such as "thumb.bmp" is looked up in the folder the dialog is showing, so the
        // picture must lie there.
        QTest::keyClicks(name, QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_Return);
    }

    // Serves both as the panel folder and as the place where the tests write their picture files.
    TestHome home;
    CFolderHost folderHost;
};

} // namespace

TEST_F(PanelDesignerDialogs, UndoHistoryJumpsToTheChosenRow)
{
    const auto widgets = ThreeSelected();
    // The colours are recorded before and after the three steps, so that a jump through the
    // history can be compared with both ends.
    const std::vector<uint32_t> before = Colours(widgets);
    CPanelUndoHistory history;
    ThreeColourSteps(history, widgets);
    const std::vector<uint32_t> after = Colours(widgets);

    // "<start>" (the last row) undoes every step.
    ModalAnswers<CPanelUndoHistoryDlg> toStart([&](CPanelUndoHistoryDlg* d) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(d, kUndoHistoryListId));
        // Three steps and "<start>" make four rows, newest first. Row r therefore stands for the
        // cursor 3 - r: row 0 keeps all three steps, row 3 keeps none.
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Set Foreground Color"));
        EXPECT_EQ(list->item(3)->text(), QStringLiteral("<start>"));
        EXPECT_EQ(list->currentRow(), 0) << "the newest done step";
        SaveDialogPicture(d, "undo-history");
        // The rows are painted on the list's viewport and visualItemRect answers in its
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        ClickId(d, IDOK);
    });
    // The call returns only when the dialog has closed, so the answers have to be set up before
    // it.
    EXPECT_TRUE(ShowPanelUndoHistory(nullptr, nullptr, history));
    EXPECT_EQ(history.GetCursor(), 0);
    EXPECT_EQ(Colours(widgets), before);

    // With nothing done "<start>" is current; a double click on the newest row redoes all.
    ModalAnswers<CPanelUndoHistoryDlg> toNewest([&](CPanelUndoHistoryDlg* d) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(d, kUndoHistoryListId));
        EXPECT_EQ(list->currentRow(), 3);
        const QPoint p = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        // No OK is clicked here: the double click has to choose the row and close the dialog by
        // itself.
        DoubleClick(list->viewport(), p);
    });
    EXPECT_TRUE(ShowPanelUndoHistory(nullptr, nullptr, history));
    EXPECT_EQ(history.GetCursor(), 3);
    EXPECT_EQ(Colours(widgets), after);

    // Cancel changes nothing, whatever row was chosen.
    ModalAnswers<CPanelUndoHistoryDlg> cancel([&](CPanelUndoHistoryDlg* d) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(d, kUndoHistoryListId));
        // Row 2 would move the cursor to 1 if it were accepted. That it stays at 3 shows that
        // choosing a row alone undoes nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        ClickId(d, IDCANCEL);
    });
    EXPECT_FALSE(ShowPanelUndoHistory(nullptr, nullptr, history));
    EXPECT_EQ(history.GetCursor(), 3);
}

TEST_F(PanelDesignerDialogs, ClearAsksFirstAndCancelThereChangesNothing)
{
    const auto widgets = ThreeSelected();
    CPanelUndoHistory history;
    ThreeColourSteps(history, widgets);
    // Cancel has to come first, because the round with OK empties the history that both rounds
    // use.
    for (int answer : {IDCANCEL, IDOK}) {
        ModalAnswers<CPanelUndoHistoryDlg> when([&](CPanelUndoHistoryDlg* d) { ClickId(d, kUndoHistoryClearId); });
        // Two modal windows are nested here: the click on Clear opens the question while the
        // history dialog is still running beneath it, so each has its own answer.
        ModalAnswers<CPanelMessageBoxDlg> ask([&](CPanelMessageBoxDlg* box) {
            if (answer == IDOK)
                SaveDialogPicture(box, "undo-history-clear-ask");
            ClickId(box, answer);
            // After Cancel the history dialog is still open: close it.
            if (answer == IDCANCEL)
                QTimer::singleShot(20, [] {
                    // By the time the timer fires, the question should be gone and the history
                    // dialog the active modal window. The cast makes sure that Cancel goes to that
                    // dialog and to no other.
                    if (auto* d = dynamic_cast<CPanelUndoHistoryDlg*>(QApplication::activeModalWidget()))
                        ClickId(d, IDCANCEL);
                });
        });
        if (answer == IDCANCEL) {
            EXPECT_FALSE(ShowPanelUndoHistory(nullptr, nullptr, history));
            EXPECT_EQ(history.GetCount(), 3);
            EXPECT_EQ(history.GetCursor(), 3);
        } else {
            // Nobody closes the history dialog in this round, so an accepted Clear must end it
            // with a true result.
            EXPECT_TRUE(ShowPanelUndoHistory(nullptr, nullptr, history));
            EXPECT_EQ(history.GetCount(), 0);
            EXPECT_EQ(history.GetCursor(), 0);
        }
        // Without this check the Cancel round could pass even if the question had never appeared.
        EXPECT_TRUE(ask.Done());
    }
}

TEST_F(PanelDesignerDialogs, SnapGridRefusesZeroAndStoresTheGrid)
{
    int cx = 8, cy = 8;
    // The flag is cleared first, so that finding it set at the end can be put down to the dialog.
    panel->ClearModified();
    // The warning about the zero is answered by the hook at once. A real box would open a modal
    // loop of its own and hold up the steps below.
    CCaughtBoxes boxes;
    ModalAnswers<CPanelDialog> when([&](CPanelDialog* d) {
        SaveDialogPicture(d, "snap-grid");
        TypeInto(d, kSnapGridHorizontalId, QStringLiteral("0"));
        ClickId(d, IDOK);
        // Pending events are handled before the look at the dialog, so a close that was only
        // queued would be noticed.
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        TypeInto(d, kSnapGridHorizontalId, QStringLiteral("12"));
        auto* v = qobject_cast<QLineEdit*>(GetDlgItem(d, kSnapGridVerticalId));
        v->setFocus();
        // The ] key steps the field up by ten, so the vertical grid goes from 8 to 18 without any
        // digits being typed.
        QTest::keyClick(v, Qt::Key_BracketRight);
        ClickId(d, IDOK);
    });
    EXPECT_TRUE(EditPanelSnapGrid(nullptr, panel.get(), &cx, &cy));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Number must be 1..1000.\nPlease try again.");
    EXPECT_EQ(cx, 12);
    EXPECT_EQ(cy, 18);
    EXPECT_TRUE(panel->IsModified());
    // A grid below 1 coming in is shown as 1; Cancel leaves it.
    int zero = 0, one = 0;
    ModalAnswers<CPanelDialog> look([&](CPanelDialog* d) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(d, kSnapGridHorizontalId))->text(), QStringLiteral("1"));
        ClickId(d, IDCANCEL);
    });
    EXPECT_FALSE(EditPanelSnapGrid(nullptr, panel.get(), &zero, &one));
    // The raising to 1 is for display only. The caller's value is written on OK and so is still 0
    // here.
    EXPECT_EQ(zero, 0);
}

TEST_F(PanelDesignerDialogs, ABitmapFileGoesOnEverySelectedWidgetAsOneStep)
{
    const auto widgets = ThreeSelected();
    std::vector<int32_t> widths;
    // The widths are kept from before the change, because undo is checked against each widget's
    // own picture.
    for (CWidget* w : widgets)
        widths.push_back(w->GetCtl()->GetForeBitmap().GetWidth());
    const std::string file = home.File("thumb.bmp");
    WriteBmp(file, 11, 7, 200, 30, 30);
    CPanelUndoHistory history;
    ModalAnswers<QFileDialog> when([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Widget Bitmap"));
        // The remembered bitmap folder is empty at this point, so the chooser falls back to the
        // panel folder that the host gives.
        EXPECT_EQ(d->directory().absolutePath(), QString::fromStdString(home.Path())) << "starts in the panel folder";
        EXPECT_NE(GetDlgItem(d, kWidgetBitmapDefaultId), nullptr);
        EXPECT_NE(GetDlgItem(d, kWidgetBitmapNoneId), nullptr);
        SaveDialogPicture(d, "widget-bitmap");
        PickFile(d, "thumb.bmp");
    });
    ChoosePanelWidgetBitmap(nullptr, panel.get(), &history, true);
    ASSERT_TRUE(when.Done());
    // Three widgets changed but one step was pushed, so the single Undo below must bring back all
    // three pictures.
    ASSERT_EQ(history.GetCount(), 1);
    for (CWidget* w : widgets) {
        EXPECT_EQ(w->GetCtl()->GetForeBitmap().GetWidth(), 11);
        EXPECT_EQ(w->GetCtl()->GetForeBitmap().GetHeight(), 7);
    }
    EXPECT_EQ(GetWidgetBitmapFolder(), home.Path()) << "the next chooser opens where the file was";
    ASSERT_TRUE(history.Undo());
    for (size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->GetCtl()->GetForeBitmap().GetWidth(), widths[i]);
}

TEST_F(PanelDesignerDialogs, NoneAndDefaultReplaceThePictureAndAnUnreadableFileChangesNothing)
{
    const auto widgets = ThreeSelected();
    CPanelUndoHistory history;
    // Read before None takes the picture away, to compare with what Default puts back.
    const int32_t ownWidth = widgets[0]->GetCtl()->GetDefaultForeBitmap().GetWidth();
    ModalAnswers<QFileDialog> none([&](QFileDialog* d) { ClickId(d, kWidgetBitmapNoneId); });
    ChoosePanelWidgetBitmap(nullptr, panel.get(), &history, true);
    ASSERT_EQ(history.GetCount(), 1);
    for (CWidget* w : widgets)
        EXPECT_TRUE(w->GetCtl()->GetForeBitmap().IsEmpty());
    // None names no file, so there is no folder to remember.
    EXPECT_EQ(GetWidgetBitmapFolder(), "") << "after None the next chooser starts in the panel folder again";

    ModalAnswers<QFileDialog> def([&](QFileDialog* d) { ClickId(d, kWidgetBitmapDefaultId); });
    ChoosePanelWidgetBitmap(nullptr, panel.get(), &history, true);
    ASSERT_EQ(history.GetCount(), 2);
    for (CWidget* w : widgets)
        EXPECT_EQ(w->GetCtl()->GetForeBitmap().GetWidth(), ownWidth);

    const std::string bad = home.File("broken.bmp");
    // The file begins with the BMP signature "BM", but what follows is no valid header. The loader
    // has to reject the contents, not just the name.
    std::ofstream(bad) << "BM this is no picture";
    CCaughtBoxes boxes;
    ModalAnswers<QFileDialog> broken([&](QFileDialog* d) { PickFile(d, "broken.bmp"); });
    ChoosePanelWidgetBitmap(nullptr, panel.get(), &history, true);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Cannot load file.");
    // The count is still the 2 from None and Default: a picture that cannot be loaded pushes no
    // empty step.
    EXPECT_EQ(history.GetCount(), 2);
    for (CWidget* w : widgets)
        EXPECT_EQ(w->GetCtl()->GetForeBitmap().GetWidth(), ownWidth);

    // Cancel: no step.
    ModalAnswers<QFileDialog> cancel([&](QFileDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    ChoosePanelWidgetBitmap(nullptr, panel.get(), &history, false);
    EXPECT_EQ(history.GetCount(), 2);
}

TEST_F(PanelDesignerDialogs, ColourChooserAnswersTheChosenColour)
{
    uint32_t colour = PanelRgb(1, 2, 3);
    ModalAnswers<QColorDialog> when([&](QColorDialog* d) {
        EXPECT_EQ(d->currentColor(), QColor(1, 2, 3));
        // Setting the colour in the dialog does not hand it to the caller yet; that takes the
        // click on OK.
        d->setCurrentColor(QColor(10, 20, 30));
        SaveDialogPicture(d, "widget-color");
        auto* box = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_TRUE(ChoosePanelWidgetColor(nullptr, &colour));
    EXPECT_EQ(colour, PanelRgb(10, 20, 30));
    ModalAnswers<QColorDialog> cancel([&](QColorDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(ChoosePanelWidgetColor(nullptr, &colour));
    // The colour is still the one accepted in the first round, so Escape has not written to it.
    EXPECT_EQ(colour, PanelRgb(10, 20, 30));
}
