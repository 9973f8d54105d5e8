// The audio view's Split: enabled only while the selection holds audio, it asks for the position
// with the view's Now in the view's time format (the real prompt, answered with keys) and cuts
// the clip there as one undo step; the program's time-entry format is back after the prompt.
// Pictures go to build/test/test-output/audio.
#include "audio/AudEvent.h"
#include "audio/AudFileSys.h"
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
#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFactory.h"
#include "views/audio/AudioViewFrame.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "views/base/WaveImport.h"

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
    explicit PromptAnswer(std::function<void(CSinglePropDlg&)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = dynamic_cast<CSinglePropDlg*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            m_timer.stop();
            prompt = dynamic_cast<QLabel*>(GetDlgItem(dlg, CSinglePropDlg::kPromptId))->text();
            offered = dynamic_cast<QLineEdit*>(GetDlgItem(dlg, CSinglePropDlg::kEditId))->text();
            answered = true;
            m_answer(*dlg);
        });
        m_timer.start();
    }
    QString prompt, offered;
    bool answered = false;

private:
    std::function<void(CSinglePropDlg&)> m_answer;
    QTimer m_timer;
};

class AudioViewSplitTest : public AppViewFixture {
protected:
    void RegisterFactories() override { RegisterAudioViewFactory(); }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        std::filesystem::create_directories(home.Path() + "/audio");
        CAudFileSys::SetFolder(home.Path() + "/audio");
    }
    void TearDown() override
    {
        CAudFileSys::SetFolder("");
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
