// The audio view's Split: enabled only while the selection holds audio, it asks for the position
// with the view's Now in the view's time format (the real prompt, answered with keys) and cuts
// the clip there as one undo step; the program's time-entry format is back after the prompt.
// Pictures go to build/test/test-output/audio.
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "platform/ui/Wnd.h"
#include "props/DisplayOptions.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/MouseInput.h"
#include "ui/SinglePropDlg.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioTool.h"
#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFactory.h"
#include "views/audio/AudioViewFrame.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "views/base/WaveImport.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr const char* kWave = "/usr/share/sounds/alsa/Front_Left.wav";

void TapKey(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier), up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// Answers the next split prompt: reads its prompt and offered text, then hands it to `answer`.
class PromptAnswer {
public:
    explicit PromptAnswer(std::function<void(CSinglePropDlg&)> answer)
        : m_answer(
              [this, answer](CSinglePropDlg* dlg) {
                  prompt = dynamic_cast<QLabel*>(GetDlgItem(dlg, CSinglePropDlg::kPromptId))->text();
                  offered = dynamic_cast<QLineEdit*>(GetDlgItem(dlg, CSinglePropDlg::kEditId))->text();
                  answered = true;
                  answer(*dlg);
              },
              10)
    {
    }
    QString prompt, offered;
    bool answered = false;

private:
    ModalAnswers<CSinglePropDlg> m_answer;
};

class AudioViewSplitTest : public AppViewFixture {
protected:
    void RegisterFactories() override { RegisterAudioViewFactory(); }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        std::filesystem::create_directories(home.Path() + "/audio");
        CAudStore::SetFolder(home.Path() + "/audio");
    }
    void TearDown() override
    {
        CAudStore::SetFolder("");
        AppViewFixture::TearDown();
    }
    // The file on track 1, its clip's event selected over its whole length, in an audio view.
    bool Open()
    {
        if (!QFile::exists(kWave))
            return false;
        if (!OpenDocument(std::string()) || !ImportWaveIntoDocument(*doc, 0, 0, kWave)) {
            ADD_FAILURE() << "no song with the wave file";
            return false;
        }
        CTrkEvtSelection* sel = doc->GetSelection();
        sel->SelectNone();
        sel->SelectTrack(0, true);
        sel->SelectEvent(Clip(), 0);
        sel->SetSampleRange(0, 10 * 48000);
        doc->SetCurrentTrack(0);
        if (!OpenView(doc, ID_VIEW_AUDIO))
            return false;
        QApplication::processEvents();
        auto* frame = dynamic_cast<CAudioViewFrame*>(GetAppMdiArea()->activeSubWindow());
        if (!frame)
            return false;
        frame->resize(900, 420);
        frame->showNormal();
        QApplication::processEvents();
        view = frame->GetAudioView();
        return view != nullptr;
    }
    CStream* Clip() { return doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0); }
    // Each event's [start, end) in samples, in the clip's order.
    std::vector<std::pair<int64_t, int64_t>> Pieces()
    {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (int i = 0; i < Clip()->GetEventCount(); ++i) {
            int64_t start = 0, end = 0;
            Clip()->GetEventSamples(i, &start, &end);
            out.push_back({start, end});
        }
        return out;
    }
    // The view's own update of its Split item.
    bool Enabled()
    {
        CCmdUI ui(ID_AUDIO_SPLIT);
        return view->OnCmdMsg(ID_AUDIO_SPLIT, &ui) && ui.IsEnabled();
    }

    CAudioView* view = nullptr;
};

} // namespace

TEST_F(AudioViewSplitTest, TheClipMenusSplitOffersTheViewsNowAndCutsThereAsOneUndoStep)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const auto whole = Pieces();
    ASSERT_EQ(whole.size(), 1u);
    ASSERT_TRUE(app->RunCommand(ID_DISPLAY_SAMPLES));
    view->Horizontal().SetZoom(150.0);
    view->RebuildRows(-1);
    QApplication::processEvents();
    // Now a third of the way into the clip, as a click on the ruler puts it.
    const int64_t third = whole[0].first + (whole[0].second - whole[0].first) / 3;
    view->SetNowAtPixel(view->Horizontal().ToPixel(third), false);
    const int steps = doc->GetUndoHistory().GetCount();

    // A right click on the clip, Split from its menu, the offer taken with Return.
    QTimer menuDriver;
    menuDriver.setInterval(10);
    bool splitEnabled = false;
    QObject::connect(&menuDriver, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuDriver.stop();
        for (QAction* a : menu->actions())
            if (a->text() == "Spli&t...") {
                splitEnabled = a->isEnabled();
                menu->setActiveAction(a);
            }
        TapKey(menu, Qt::Key_Return);
    });
    menuDriver.start();
    // The view's Now as the prompt shows (the song's Now is a tick, which the view follows).
    int64_t now = -1;
    PromptAnswer answer([&](CSinglePropDlg& dlg) {
        now = view->GetNowSamples();
        AppViewFixture::GrabTo(&dlg, "audio", "audio_view_split.png");
        TapKey(GetDlgItem(&dlg, CSinglePropDlg::kEditId), Qt::Key_Return);
    });
    QWidget* pane = view->GetPane();
    const QPoint inClip(view->Horizontal().ToPixel(third), view->Vertical().ToPixel(CAudioRows::kRowUnits / 2));
    SendMouse(pane, QEvent::MouseButtonPress, inClip, Qt::RightButton, Qt::RightButton);
    SendMouse(pane, QEvent::MouseButtonRelease, inClip, Qt::RightButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(splitEnabled);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.prompt, "At Time (Sample):");
    EXPECT_EQ(answer.offered.toLongLong(), now);
    ASSERT_GT(now, whole[0].first);
    ASSERT_LT(now, whole[0].second - 1);

    const std::vector<std::pair<int64_t, int64_t>> cut = {{whole[0].first, now}, {now, whole[0].second}};
    EXPECT_EQ(Pieces(), cut);
    EXPECT_EQ(doc->GetSelection()->GetSampleThru(), now);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    std::string undoText;
    doc->GetUndoHistory().GetUndoMenuText(undoText);
    EXPECT_NE(undoText.find("Split"), std::string::npos) << undoText;
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Pieces(), whole);
}

TEST_F(AudioViewSplitTest, InMeasuresThePromptIsCancelledWithNothingCutAndTheFormatBack)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_TRUE(app->RunCommand(ID_DISPLAY_MBT));
    const int wasFormat = DisplayTimeMBT;
    DisplayTimeMBT = 0; // the program's own entry format is SMPTE
    const int steps = doc->GetUndoHistory().GetCount();
    PromptAnswer answer([](CSinglePropDlg& dlg) { TapKey(&dlg, Qt::Key_Escape); });
    EXPECT_TRUE(app->RunCommand(ID_AUDIO_SPLIT));
    QApplication::processEvents();
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.prompt, "At Time (Meas:Beat:Tick):");
    EXPECT_EQ(DisplayTimeMBT, 0) << "the program's time-entry format is back";
    EXPECT_EQ(Pieces().size(), 1u);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    DisplayTimeMBT = wasFormat;

    // Without audio in the selection there is nothing to split.
    EXPECT_TRUE(Enabled());
    doc->GetSelection()->SelectNone();
    EXPECT_FALSE(Enabled());
}

// The scissors (C): a click cuts the clip of its row at the click, a band cuts at both of its ends
// and leaves the middle piece selected; each cut one undo step.
TEST_F(AudioViewSplitTest, ScissorsCutAtAClickAndAtBothEndsOfABand)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const auto whole = Pieces();
    ASSERT_EQ(whole.size(), 1u);
    view->Horizontal().SetZoom(150.0);
    view->RebuildRows(-1);
    QApplication::processEvents();
    TapKey(view, Qt::Key_C);
    QApplication::processEvents();
    ASSERT_EQ(view->GetToolKind(), CAudioView::kToolScissors);
    ASSERT_NE(view->GetTool(), nullptr);
    auto sorted = [&] {
        auto pieces = Pieces();
        std::sort(pieces.begin(), pieces.end());
        return pieces;
    };
    QWidget* pane = view->GetPane();
    const int y = view->Vertical().ToPixel(CAudioRows::kRowUnits / 2);
    const int64_t length = whole[0].second - whole[0].first;
    auto xAt = [&](int64_t sample) { return view->Horizontal().ToPixel(sample); };
    const int steps = doc->GetUndoHistory().GetCount();

    // A click without movement, zero-crossing snapping on: one cut at the clip's zero crossing
    // nearest to the click's sample.
    CSnapGrid& snap = view->GetSnapGrid();
    const bool wasZeroCrossing = snap.IsZeroCrossing();
    ASSERT_TRUE(snap.EnableZeroCrossing(true));
    const int xc = xAt(whole[0].first + length * 57 / 100);  // in the second word
    const int64_t clicked = view->Horizontal().ToValue(xc);
    const int64_t at = whole[0].first + snap.SnapToZeroCrossing(Clip()->GetEventSamples(0, nullptr, nullptr)->GetAudEvent(),
                                                                clicked - whole[0].first);
    ASSERT_NE(at, clicked) << "a click beside a zero crossing";
    DragLeft(pane, {QPoint(xc, y), QPoint(xc, y)});
    QApplication::processEvents();
    EXPECT_EQ(sorted(), (std::vector<std::pair<int64_t, int64_t>>{{whole[0].first, at}, {at, whole[0].second}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    EXPECT_TRUE(view->GetTool()->GetBand().isNull()) << "no band left after the release";
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Pieces(), whole);

    // Without zero-crossing snapping, a band from three quarters to a quarter, dragged leftwards:
    // cuts at both ends, the middle piece selected alone; the band shows while it is dragged.
    snap.EnableZeroCrossing(false);
    const int x0 = xAt(whole[0].first + 3 * length / 4), x1 = xAt(whole[0].first + length / 4);
    const int64_t a = view->Horizontal().ToValue(x1), b = view->Horizontal().ToValue(x0);
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x0, y), Qt::LeftButton, Qt::LeftButton);
    const int y1 = y + 10;  // still in the row
    ASSERT_LT(view->Vertical().ToValue(y1), CAudioRows::kRowUnits);
    SendMouse(pane, QEvent::MouseMove, QPoint((x0 + x1) / 2, y1), Qt::NoButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, QPoint(x1, y1), Qt::NoButton, Qt::LeftButton);
    const QRect band = view->GetTool()->GetBand();
    EXPECT_EQ(band.left(), x1);
    EXPECT_EQ(band.right(), x0);
    AppViewFixture::GrabTo(pane, "audio", "scissors-band.png");
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x1, y1), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    const std::vector<std::pair<int64_t, int64_t>> three = {{whole[0].first, a}, {a, b}, {b, whole[0].second}};
    EXPECT_EQ(sorted(), three);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    for (int i = 0; i < Clip()->GetEventCount(); ++i) {
        int64_t start = 0;
        Clip()->GetEventSamples(i, &start, nullptr);
        EXPECT_EQ(doc->GetSelection()->IsEventSelected(Clip(), i), start == a) << "piece at " << start;
    }
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Pieces(), whole);
    snap.EnableZeroCrossing(wasZeroCrossing);
}
