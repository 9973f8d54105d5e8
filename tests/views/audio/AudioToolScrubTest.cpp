// The scrub tool's mouse without a sound device: which rows it makes heard as the mouse moves,
// what a click does, and that every row's mute and archive state comes back. (What is heard is
// ScrubJackTest's.)
#include "AudioViewFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "support/MouseInput.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioToolScrub.h"

namespace {

class AudioToolScrubTest : public AudioViewFixture {
protected:
    void Open()
    {
        ASSERT_TRUE(MakeSong());
        ASSERT_NE(OpenAudio(), nullptr);
        ShowBothClips();
        ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolScrub));
        scrub = dynamic_cast<CAudioToolScrub*>(view->GetTool());
        ASSERT_NE(scrub, nullptr);
    }
    // The middle of a row, and a pane x inside both clips.
    int RowY(int row) const { return view->Vertical().ToPixel(row * CAudioRows::kRowUnits + CAudioRows::kRowUnits / 2); }
    int ClipX() const
    {
        const SAudViewClip& clip = view->Rows().GetRow(1).GetClip(0);
        return view->Horizontal().ToPixel(clip.start + (clip.end - clip.start) / 3);
    }
    bool Heard(int track) const
    {
        const CAudTrack* audio = doc->GetSong()->GetTrack(track)->GetAudTrack();
        return !audio->GetArchive() && (!audio->GetMute() || audio->GetScrubAudible());
    }
    // Mute and archive of tracks 0 and 1, song and engine side.
    std::vector<bool> Flags() const
    {
        std::vector<bool> flags;
        for (int n : {0, 1}) {
            const CTrack* t = doc->GetSong()->GetTrack(n);
            flags.insert(flags.end(), {t->IsMuted(), t->IsArchived(), t->GetAudTrack()->GetMute(),
                                       t->GetAudTrack()->GetArchive(), t->GetAudTrack()->GetScrubAudible()});
        }
        return flags;
    }
    void Move(QWidget* w, QPoint at) { SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }

    CAudioToolScrub* scrub = nullptr;
};

} // namespace

// A press in the pane hears only its row; rows below the last none; up into the ruler every row,
// and back down the row under the mouse again. Afterwards each track is as it was, also a mute
// and an archive set after the tool was chosen.
TEST_F(AudioToolScrubTest, TheRowsHeardFollowTheMouseAndEveryTrackComesBackAsItWas)
{
    Open();
    CSeq* song = doc->GetSong();
    song->GetTrack(0)->SetMute(true);
    song->GetTrack(1)->SetArchive(true);
    const std::vector<bool> before = Flags();
    QWidget* pane = view->GetPane();
    const int x = ClipX();

    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(1)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    EXPECT_TRUE(CAudTransport::IsScrubbing());
    EXPECT_EQ(CAudTransport::GetPlayDocument(), scrub->GetPrivateDocument());
    EXPECT_TRUE(view->IsScrubbing());
    EXPECT_FALSE(Heard(0));
    EXPECT_TRUE(Heard(1));

    struct Step {
        int y;
        bool ruler, heard0, heard1;
    };
    const int belowRows = view->Vertical().ToPixel(view->Rows().GetRowCount() * CAudioRows::kRowUnits) + 5;
    ASSERT_LT(belowRows, pane->height());
    for (const Step& step : {Step{RowY(0), false, true, false}, Step{belowRows, false, false, false},
                             Step{-5, true, true, true}, Step{RowY(1), false, false, true}}) {
        Move(pane, QPoint(x + 3, step.y));
        EXPECT_EQ(scrub->IsRulerMode(), step.ruler) << step.y;
        EXPECT_EQ(Heard(0), step.heard0) << step.y;
        EXPECT_EQ(Heard(1), step.heard1) << step.y;
    }
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x + 3, RowY(1)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_FALSE(CAudTransport::IsScrubbing());
    EXPECT_FALSE(view->IsScrubbing());
    EXPECT_EQ(CAudTransport::GetPlayDocument(), song->GetAudDocument());
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The first press over the ruler after a scrub in the pane hears every row: which rows start
// heard follows the press's own place, not the last scrub's.
TEST_F(AudioToolScrubTest, APressOverTheRulerAfterAPaneScrubHearsEveryRow)
{
    Open();
    QWidget* pane = view->GetPane();
    const int x = ClipX();
    DragLeft(pane, {QPoint(x, RowY(0)), QPoint(x + 4, RowY(0))});
    ASSERT_FALSE(scrub->IsScrubbing());

    QWidget* ruler = view->GetRuler();
    const QPoint inScale(x, ruler->height() - 3);
    SendMouse(ruler, QEvent::MouseButtonPress, inScale, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    EXPECT_TRUE(scrub->IsRulerMode());
    EXPECT_TRUE(Heard(0));
    EXPECT_TRUE(Heard(1));
    // The mouse is the pane's now: above it is the ruler still.
    Move(pane, QPoint(x + 6, -4));
    EXPECT_TRUE(Heard(0) && Heard(1));
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x + 6, -4), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
}

// A click without motion: Now where it was, the clip under it alone selected (Ctrl toggles it);
// a click on no clip clears the selection. Released over another window, the next move ends the
// scrub and puts everything back without touching the selection.
TEST_F(AudioToolScrubTest, AClickSetsNowAndSelectsTheClipAndAReleaseElsewhereEndsTheScrub)
{
    Open();
    QWidget* pane = view->GetPane();
    CTrkEvtSelection* sel = doc->GetSelection();
    const SAudViewClip clip = view->Rows().GetRow(1).GetClip(0);
    const int x = ClipX();
    sel->SelectEvent(view->Rows().GetRow(0).GetClip(0).stream, view->Rows().GetRow(0).GetClip(0).index);

    DragLeft(pane, {QPoint(x, RowY(1))});
    // On the tick nearest the click.
    EXPECT_NEAR(view->GetNowSamples(), view->Horizontal().ToValue(x), doc->GetSong()->TicksToSamples(1) + 1);
    EXPECT_TRUE(sel->IsEventSelected(clip.stream, clip.index));
    EXPECT_FALSE(sel->IsEventSelected(view->Rows().GetRow(0).GetClip(0).stream, view->Rows().GetRow(0).GetClip(0).index));
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(1)), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, RowY(1)), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FALSE(sel->IsEventSelected(clip.stream, clip.index));
    sel->SelectEvent(clip.stream, clip.index);
    const int empty = view->Vertical().ToPixel(view->Rows().GetRowCount() * CAudioRows::kRowUnits) + 5;
    DragLeft(pane, {QPoint(x, empty)});
    EXPECT_FALSE(sel->IsEventSelected(clip.stream, clip.index));

    doc->GetSong()->GetTrack(1)->SetMute(true);
    const std::vector<bool> before = Flags();
    sel->SelectEvent(clip.stream, clip.index);
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    Move(pane, QPoint(x + 5, RowY(0)));
    QWidget other;
    other.resize(100, 100);
    other.show();
    SendMouse(&other, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    SendMouse(pane, QEvent::MouseMove, QPoint(x + 40, RowY(0)), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_FALSE(CAudTransport::IsScrubbing());
    EXPECT_EQ(Flags(), before);
    EXPECT_TRUE(sel->IsEventSelected(clip.stream, clip.index));
}

// A scrub never starts while the song plays, and a tool change in the middle puts everything back.
TEST_F(AudioToolScrubTest, NoScrubWhilePlayingAndAToolChangeEndsOne)
{
    Open();
    QWidget* pane = view->GetPane();
    const int x = ClipX();
    const std::vector<bool> before = Flags();
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolSelect));
    EXPECT_FALSE(CAudTransport::IsScrubbing());
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, RowY(0)), Qt::LeftButton, Qt::NoButton);

    ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolScrub));
    scrub = dynamic_cast<CAudioToolScrub*>(view->GetTool());
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    QApplication::processEvents();
    ASSERT_TRUE(app->IsTransportRunning());
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, RowY(0)), Qt::LeftButton, Qt::NoButton);
    app->RunCommand(ID_TRANSPORT_STOP);
}
