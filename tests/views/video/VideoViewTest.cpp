// The video view in the program: the picture's place in each stretch mode (pictures of all five
// under build/test/test-output/video), the picture at Now against ffmpeg's own frame, frame steps
// from the keys, the readout, the context menu's states, the saved state, Video Properties, and
// Insert > Video File through its dialog.
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "app/ExportVideoDlg.h"
#include "app/InsertVideoFileDlg.h"
#include "app/MainFrame.h"
#include "platform/sys/File.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "support/AppViewFixture.h"
#include "support/ImagePixels.h"
#include "support/VideoClipFiles.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/InsertVideo.h"
#include "video/edits/VideoTimes.h"
#include "views/base/AppViews.h"
#include "views/track/TrackViewFactory.h"
#include "views/video/VideoLayout.h"
#include "views/video/VideoPicture.h"
#include "views/video/VideoPropertiesDlg.h"
#include "views/video/VideoView.h"
#include "views/video/VideoViewFactory.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace hd::test;

namespace {

// Checks the video view from plain layout arithmetic up to whole menu commands. The first test
// calls LayoutVideoPlace directly; the fixture tests open a document, open the view on it, and
// drive that view with commands, keys and clicks, then read back its getters and grabbed pixels.
// Clips go into the document and Now is set on its song, so the view has to pick both up from
// there, once the event queue has run. Expected frames come from ffmpeg. Dialogs are answered by
// hooks that must be in place before the command that opens them.
TEST(VideoLayout, PlacesOfTheStretchModes)
{
    // The first five numbers are the stretch mode, the area's width and height, and the video's
    // native width and height; want is the place inside that area, measured from an origin of 0,
    // 0.
    struct Case {
        int mode, w, h, vw, vh;
        SVideoPlace want;
    };
    // Integral mode takes whole multiples: in 700 x 500 twice 320 x 240 fits and three times does
    // not, so 640 x 480 is centred at (700 - 640) / 2 = 30 and (500 - 480) / 2 = 10. In 300 x 200
    // not even the native size fits, and the half size 160 x 120 lands at 70, 40.
    const Case cases[] = {
        {stretchIntegral, 700, 500, 320, 240, {30, 10, 640, 480, true}},
        {stretchIntegral, 300, 200, 320, 240, {70, 40, 160, 120, true}},
        {stretchIntegral, 0, 200, 320, 240, {0, 100, 0, 0, true}},
        // 4:3 in a wide area keeps the full height, centred across.
        {stretchPreserveAspect, 800, 300, 320, 240, {200, 0, 400, 300, true}},
        {stretchPreserveAspect, 400, 900, 320, 240, {0, 300, 400, 300, true}},
        {stretchToWindow, 500, 400, 320, 240, {0, 0, 500, 400, true}},
        {stretchOriginal, 500, 400, 320, 240, {90, 80, 320, 240, true}},
        // No native size (no video, a broken file): no picture rather than a division by zero.
        {stretchPreserveAspect, 500, 400, 0, 0, {250, 200, 0, 0, true}},
        {stretchIntegral, 500, 400, 320, 0, {250, 200, 0, 0, true}},
        {stretchToWindow, -5, -7, 320, 240, {0, 0, 0, 0, true}},
        {stretchFullScreen, 500, 400, 320, 240, {0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        // Both origins are 0 here, so x and y in the table are pure centring offsets.
        const SVideoPlace p = LayoutVideoPlace(c.mode, 0, 0, c.w, c.h, c.vw, c.vh);
        // Tying the five members compares them as one value, so the mode and area printed below
        // identify the failing row, whichever member differs.
        EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height, p.laidOut),
                  std::tie(c.want.x, c.want.y, c.want.width, c.want.height, c.want.laidOut))
            << "mode " << c.mode << " in " << c.w << "x" << c.h;
    }
    // The area's origin moves the picture with it.
    const SVideoPlace below = LayoutVideoPlace(stretchIntegral, 0, 40, 700, 500, 320, 240);
    // The centring offset of 10 from the first case is added to the area's top of 40.
    EXPECT_EQ(below.y, 50);
}

// Answers the replace question with yes, so InsertVideoFile can put a clip over an existing one
// without waiting for a user. Warnings are collected instead of being shown.
struct AcceptPrompts : IVideoInsertPrompts {
    bool AskReplace() override { return true; }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

// Shared steps for the tests that need the running program. A test calls OpenDocument first, since
// the helpers below work on doc; TickOfFrame also needs a clip in it.
class VideoViewTest : public AppViewFixture {
protected:
    // Both view kinds are registered, as opening a view by its command id depends on its factory
    // being known.
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterVideoViewFactory();
    }
    // Inserts through the editing function, past the dialog. ASSERT_EQ leaves this helper alone on
    // failure, so the calling test still runs on and fails at its own checks.
    void InsertClip(const std::string& name)
    {
        SVideoInsertOptions options;
        options.path = VideoClipFile(name);
        // The sound stays out, so what these tests see in the document comes from the video.
        options.importAudio = false;
        AcceptPrompts prompts;
        ASSERT_EQ(InsertVideoFile(doc, options, prompts), videoInserted);
    }
    // Returns null when the view can't be opened or found; callers assert on that before using it.
    CVideoView* Open()
    {
        // QMdiArea by default maximizes the next window it activates when the active one is
        // maximized. Restoring the current window first lets the resize below take effect.
        if (QMdiSubWindow* current = app->GetMainFrame()->GetMdiArea()->currentSubWindow())
            current->showNormal();
        if (!OpenView(doc, ID_VIEW_VIDEO))
            return nullptr;
        QApplication::processEvents();
        CVideoView* view = CVideoView::FindVideoView(doc);
        // A fixed frame size keeps the saved pictures comparable from run to run. The events are
        // run again afterwards, so the view has its final size before a caller measures it.
        if (view && view->GetChildFrame())
            view->GetChildFrame()->resize(760, 620);
        QApplication::processEvents();
        return view;
    }
    // The song gets the new time before the views are told, because a view that reads Now on the
    // hint must find the new value. Running the events lets repainting finish before the caller
    // looks.
    void SetNow(int32_t tick)
    {
        doc->GetSong()->SetNow(tick);
        doc->NotifyViews(nullptr, hintNow, tick);
        QApplication::processEvents();
    }
    // Goes from frame to song time by the active clip and from there to ticks by the tempo map.
    // The clip is used unchecked, so one must be inserted first, and the result belongs to
    // whichever clip is active at the call.
    int32_t TickOfFrame(int64_t frame)
    {
        const CVideoClip* clip = CVideoPlayer::GetVideoTrack(doc->GetSong()->GetAudDocument())->GetActive();
        return doc->GetSong()->GetTempoMap()->RefTimeToTicks(clip->SongTimeOfFrame(frame));
    }
    // The folder is made first, because saving a picture does not create missing folders. A failed
    // save is recorded and the test carries on.
    static void Save(QWidget* w, const char* name)
    {
        const QString path = QString::fromStdString(BuildPath("test-output/video/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(w->grab().save(path)) << name;
    }
};

// Walks one open view through the four windowed modes and then full screen, with Now left at frame
// 30, so a mode change that lost the frame would show.
TEST_F(VideoViewTest, FiveStretchModesPlaceThePicture)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    InsertClip("stereo.avi");
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsAttached());
    EXPECT_EQ(view->GetNativeSize(), QSize(320, 240));
    std::string title;
    view->GetFrameTitle(title);
    // After the song's title (with its modified mark, as in every window of the song).
    EXPECT_EQ(title, std::string(doc->IsModified() ? "*" : "") + " - Video [stereo.avi]");
    SetNow(TickOfFrame(30));
    const int band = view->GetBandSize().height();
    ASSERT_GT(band, 0);
    // The layout area lies below the readout band and is one pixel larger each way than what the
    // widget has left. Without the + 1, the expected stretch-to-window picture would be a pixel
    // too narrow and too low.
    const QSize area(view->width() + 1, view->height() - band + 1);
    struct Mode {
        int command;
        const char* picture;
    };
    // Integral has to stay last: leaving full screen returns to the mode before it, and the check
    // after Escape expects stretchIntegral.
    const Mode modes[] = {{CVideoView::ID_VIDEO_ORIGINAL, "stretch-original.png"},
                          {CVideoView::ID_VIDEO_STRETCH, "stretch-to-window.png"},
                          {CVideoView::ID_VIDEO_ASPECT, "stretch-preserve-aspect.png"},
                          {CVideoView::ID_VIDEO_INTEGRAL, "stretch-integral.png"}};
    for (const Mode& m : modes) {
        ASSERT_TRUE(view->OnCommand(m.command));
        QApplication::processEvents();
        // The expected place comes from the same function the view is meant to follow. What is
        // tested is that the view passes it the right area, mode and native size; the arithmetic
        // itself is pinned down by the table test.
        const SVideoPlace want =
            LayoutVideoPlace(view->GetStretchMode(), 0, band, area.width(), area.height(), 320, 240);
        EXPECT_EQ(view->GetPictureRect(), QRect(want.x, want.y, want.width, want.height)) << m.picture;
        // The frame is made at the size it is drawn at, still the frame at Now.
        EXPECT_EQ(view->GetPicture()->Frame().size(), view->GetPictureRect().size()) << m.picture;
        EXPECT_EQ(view->GetShownFrame(), 30) << m.picture;
        Save(view->GetChildFrame(), m.picture);
    }
    // Full screen: the picture on a screen of its own; Escape comes back to the last mode.
    ASSERT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_FULLSCREEN).enabled);
    ASSERT_TRUE(view->OnCommand(CVideoView::ID_VIDEO_FULLSCREEN));
    QApplication::processEvents();
    EXPECT_EQ(view->GetStretchMode(), stretchFullScreen);
    // Either answer passes: the picture must at least have become a top-level window, even where
    // the platform does not report it as full screen.
    EXPECT_TRUE(view->GetPicture()->isFullScreen() || view->GetPicture()->isWindow());
    EXPECT_FALSE(view->GetMenuState(CVideoView::ID_VIDEO_INSERT).enabled);
    EXPECT_FALSE(view->GetMenuState(CVideoView::ID_VIDEO_SMPTE).enabled);
    // On a screen of its own the frame is made at the largest size of its proportions there.
    const QSize screen = view->GetPicture()->size();
    // On a 1920 x 1080 screen, for instance, the height is the limit and the frame becomes 1440 x
    // 1080.
    EXPECT_EQ(view->GetPicture()->Frame().size(), QSize(320, 240).scaled(screen, Qt::KeepAspectRatio));
    Save(view->GetPicture(), "stretch-full-screen.png");
    // The key goes to the picture and not to the view, because the picture is now the window on
    // the screen.
    QTest::keyClick(view->GetPicture(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(view->GetStretchMode(), stretchIntegral);
    // Coming back also means being a child of the view again, not just changing the mode.
    EXPECT_EQ(view->GetPicture()->parentWidget(), view);
}

// Uses distant.mov, which runs at 25 frames a second. Each step is checked three ways: by the
// frame number the view reports, by the readout, and by the pixels.
TEST_F(VideoViewTest, PictureAtNowAndFrameSteps)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    InsertClip("distant.mov");
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    // Original size keeps the picture at 320 x 240, the size asked of ffmpeg, so the pixels
    // compare without scaling. The frames readout lets the text be compared with the plain frame
    // number.
    view->OnCommand(CVideoView::ID_VIDEO_ORIGINAL);
    view->OnCommand(CVideoView::ID_VIDEO_FRAMES);
    const std::string path = VideoClipFile("distant.mov");
    auto expectFrame = [&](int64_t k) {
        EXPECT_EQ(view->GetShownFrame(), k);
        EXPECT_EQ(view->ReadoutText(doc->GetSong()->GetNow()), QString::number(k));
        // The comparison asks for a signal-to-noise ratio of at least 40 dB instead of equal
        // pixels, since two conversions to RGB may round differently.
        EXPECT_GE(PicturePsnr(ImagePixels(view->GetPicture()->Frame()), FfmpegFrame(path, k, 320, 240)), 40.0) << k;
    };
    SetNow(TickOfFrame(137));
    expectFrame(137);
    view->setFocus();
    // The brackets and Ctrl with an arrow move five frames, a plain arrow one: 137 + 5 = 142, + 1
    // = 143, - 2 = 141, - 5 = 136, - 5 = 131.
    QTest::keyClick(view, Qt::Key_BracketRight, Qt::NoModifier);
    expectFrame(142);
    QTest::keyClick(view, Qt::Key_Right);
    expectFrame(143);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    expectFrame(141);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    expectFrame(136);
    QTest::keyClick(view, Qt::Key_BracketLeft);
    expectFrame(131);
    // Stepping back from frame 0 stays at position 0.
    SetNow(0);
    expectFrame(0);
    QTest::keyClick(view, Qt::Key_Left);
    // The video position and the song's Now are checked separately, since a step has to leave both
    // at the start.
    EXPECT_EQ(CVideoPlayer::GetVideoPosition(doc->GetSong()->GetAudDocument()), 0);
    EXPECT_EQ(doc->GetSong()->GetNow(), 0);
    expectFrame(0);
    // Past the end the frames readout keeps counting at the video's rate (25 a second).
    const CTempoMap* map = doc->GetSong()->GetTempoMap();
    // The export test expects 300 frames from this clip, which is 12 seconds, so both times lie
    // past its end: 20 x 25 = 500 and 24 x 25 = 600.
    EXPECT_EQ(view->ReadoutText(map->RefTimeToTicks(20 * kVideoUnitsPerSecond)), QStringLiteral("500"));
    EXPECT_EQ(view->ReadoutText(map->RefTimeToTicks(24 * kVideoUnitsPerSecond)), QStringLiteral("600"));
    // A click in the readout band moves the format on; with none the band has no height.
    view->OnCommand(CVideoView::ID_VIDEO_NONE);
    EXPECT_EQ(view->GetBandSize().height(), 0);
    // With a band of no height, a click at y = 1 falls outside it, so the format stays at none and
    // has to be brought back by a command.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 1));
    EXPECT_EQ(view->GetTimeFormat(), CVideoView::formatNone);
    view->OnCommand(CVideoView::ID_VIDEO_MBT);
    // From measures and beats, one click leads to SMPTE.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 2));
    EXPECT_EQ(view->GetTimeFormat(), CVideoView::formatSmpte);
    Save(view->GetChildFrame(), "readout-smpte.png");
}

// The view is opened on an empty document and stays open while the clip comes, goes and returns,
// so it must follow the document without being reopened.
TEST_F(VideoViewTest, MenuStatesTitleAndDelete)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    std::string title;
    view->GetFrameTitle(title);
    // There is no modified mark here because nothing has been changed yet; the later title check
    // has to allow for one.
    EXPECT_EQ(title, " - Video [No Video]");
    EXPECT_FALSE(view->IsAttached());
    // These three commands need a video to work on, while Insert must stay available without one.
    for (int id : {CVideoView::ID_VIDEO_DELETE, CVideoView::ID_VIDEO_PROPERTIES, CVideoView::ID_VIDEO_FULLSCREEN})
        EXPECT_FALSE(view->GetMenuState(id).enabled) << id;
    EXPECT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_INSERT).enabled);
    EXPECT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_MBT).checked);
    EXPECT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_BLACK).checked);

    InsertClip("silent.avi");
    QApplication::processEvents();
    EXPECT_TRUE(view->IsAttached());
    EXPECT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_DELETE).enabled);
    EXPECT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_FULLSCREEN).enabled);
    view->OnCommand(CVideoView::ID_VIDEO_WHITE);
    EXPECT_TRUE(view->GetMenuState(CVideoView::ID_VIDEO_WHITE).checked);
    // The pixel sits in the bottom left corner, where the picture is not expected to reach, so it
    // shows the background colour.
    EXPECT_EQ(view->grab().toImage().pixel(2, view->height() - 2), qRgb(255, 255, 255));
    ASSERT_TRUE(view->OnCommand(CVideoView::ID_VIDEO_DELETE));
    QApplication::processEvents();
    EXPECT_FALSE(view->IsAttached());
    title.clear();
    view->GetFrameTitle(title);
    EXPECT_EQ(title, std::string(doc->IsModified() ? "*" : "") + " - Video [No Video]");
    // Undoing the delete puts the clip back in the document, and the open view must attach to it
    // again.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    QApplication::processEvents();
    EXPECT_TRUE(view->IsAttached());
}

// A clip inserted over another replaces it; Undo and Redo swap them back and forth, and the open
// view shows the clip they leave at once (not the other one's picture until Now moves).
TEST_F(VideoViewTest, UndoAndRedoOfAReplacingInsertShowTheirClipsFrameAtOnce)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    InsertClip("distant.mov");  // 320 x 240
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    view->OnCommand(CVideoView::ID_VIDEO_ORIGINAL);
    // Now is set once, at 30 / 25 = 1.2 seconds by the first clip's rate, and is not moved again.
    // Every later change of picture therefore has to come from the insert, Undo or Redo itself.
    SetNow(TickOfFrame(30));
    const std::string first = VideoClipFile("distant.mov"), second = VideoClipFile("silent.avi");
    // The clips differ in size, so the size tells which one is showing and the pixels tell which
    // frame. ASSERT_EQ leaves the lambda on a wrong size, before pictures of unequal size are
    // compared.
    auto expectShowing = [&](const std::string& path, QSize size, int64_t frame) {
        QApplication::processEvents();
        const QImage shown = view->GetPicture()->Frame();
        ASSERT_EQ(shown.size(), size) << path;
        EXPECT_GE(PicturePsnr(ImagePixels(shown), FfmpegFrame(path, frame, size.width(), size.height())), 40.0) << path;
    };
    expectShowing(first, QSize(320, 240), 30);
    // At the unchanged 1.2 seconds, 30 frames a second give 1.2 x 30 = 36.
    InsertClip("silent.avi");  // 160 x 120 at 30 frames a second, replacing the first
    // The inserted clip starts at the song's start: at one second and a fifth, its frame 36.
    expectShowing(second, QSize(160, 120), 36);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    expectShowing(first, QSize(320, 240), 30);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    expectShowing(second, QSize(160, 120), 36);
}

// Pins the saved layout byte by byte, then loads it back into the same view. Moving a field would
// break the offsets below and the reading of states already saved.
TEST_F(VideoViewTest, StateIsEightyBytesAndTheFaceName)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    InsertClip("silent.avi");
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    view->OnCommand(CVideoView::ID_VIDEO_FRAMES);
    view->OnCommand(CVideoView::ID_VIDEO_INTEGRAL);
    view->OnCommand(CVideoView::ID_VIDEO_WHITE);
    view->SetReadoutFont(QStringLiteral("DejaVu Sans"), 24, 0x00FF00);
    CMemFile file;
    ASSERT_TRUE(view->SaveState(file));
    const std::vector<uint8_t> bytes = file.Data();
    // The face name follows the 80 fixed bytes with its closing zero: 80 + 11 + 1 = 92 bytes.
    ASSERT_EQ(bytes.size(), 80u + std::string("DejaVu Sans").size() + 1);
    // Reads four bytes with the lowest first, independent of the machine's own byte order.
    auto dword = [&](size_t at) { return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    EXPECT_EQ(dword(44), CVideoView::formatFrames);
    EXPECT_EQ(dword(48), stretchIntegral);
    EXPECT_EQ(dword(52), CVideoView::backWhite);
    // Offsets 60 and 64 hold the clip's native width and height, 160 x 120 for silent.avi.
    EXPECT_EQ(dword(60), 160);
    EXPECT_EQ(dword(64), 120);
    EXPECT_EQ(dword(68), 24);
    EXPECT_EQ(dword(72), 0x00FF00);

    // Format, background and stretch mode are moved off the saved values first; otherwise the
    // checks after LoadState would pass even if it restored none of them.
    view->OnCommand(CVideoView::ID_VIDEO_SMPTE);
    view->OnCommand(CVideoView::ID_VIDEO_BLACK);
    view->OnCommand(CVideoView::ID_VIDEO_STRETCH);
    CMemFile in(bytes);
    GUID guid{};
    ASSERT_TRUE(view->LoadState(in, guid, static_cast<uint32_t>(bytes.size()), true));
    EXPECT_EQ(view->GetTimeFormat(), CVideoView::formatFrames);
    EXPECT_EQ(view->GetStretchMode(), stretchIntegral);
    EXPECT_EQ(view->GetBackground(), CVideoView::backWhite);
    EXPECT_EQ(view->GetFontSize(), 24);
    EXPECT_EQ(view->GetFontColor(), 0x00FF00u);
    // Short records and names past the record are refused.
    CMemFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 79));
    // One byte short of the fixed part is enough to be refused.
    EXPECT_FALSE(view->LoadState(shortFile, guid, 79, true));
    std::vector<uint8_t> lying = bytes;
    // With 200 in this byte the record claims a name that runs past its end, as just 12 bytes
    // follow the fixed part.
    lying[76] = 200;
    CMemFile lyingFile(lying);
    EXPECT_FALSE(view->LoadState(lyingFile, guid, static_cast<uint32_t>(lying.size()), true));
}

// Two calls of EditVideoProperties lead to three runs of the sheet: one accepted unchanged, one
// refused for its trim, and the reopened one, which is cancelled.
TEST_F(VideoViewTest, PropertiesRefuseABadTrimAndReopen)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    InsertClip("stereo.avi");
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    // Inserting the clip has modified the document; clearing the flag lets the later checks speak
    // for the properties alone.
    doc->SetModifiedFlag(false);
    int runs = 0;
    std::vector<QString> seen;
    // The hook answers in place of a user, and its result counts as the button pressed. It
    // captures locals by reference, so it must be removed before the test returns.
    CVideoPropertiesDlg::SetRunHook([&](CVideoPropertiesDlg& dlg) {
        ++runs;
        seen.push_back(dlg.TrimOutEdit()->text());
        if (runs == 1) {
            dlg.Tabs()->setCurrentIndex(1);
            dlg.show();
            QApplication::processEvents();
            Save(&dlg, "video-properties-info.png");
            dlg.Tabs()->setCurrentIndex(0);
            Save(&dlg, "video-properties-settings.png");
            return int(QDialog::Accepted);    // no change
        }
        // Accepting this value brings the message, and the sheet must then open once more, which
        // is run 3.
        if (runs == 2) {
            dlg.TrimOutEdit()->setText(QStringLiteral("9999"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(view->EditVideoProperties());
    EXPECT_FALSE(doc->IsModified());
    // Emptied so that the count of one below belongs to the second call.
    messages.clear();
    EXPECT_FALSE(view->EditVideoProperties());
    CVideoPropertiesDlg::SetRunHook(nullptr);
    EXPECT_EQ(runs, 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Trim-in must be less than Trim-out to be valid");
    // The sheet came back with the value entered.
    EXPECT_EQ(seen[2], QStringLiteral("9999"));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(VideoViewTest, InsertVideoFileThroughTheMenuDialog)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CVideoView* view = Open();
    ASSERT_TRUE(view);
    const QString path = QString::fromStdString(VideoClipFile("stereo.avi"));
    // The answers are set up before RunCommand, because a modal dialog keeps that call from
    // returning until it is closed.
    ModalAnswers<CVideoFileOpenDlg> driver([&](CVideoFileOpenDlg* dlg) {
        EXPECT_TRUE(dlg->GetImportAudio());
        dlg->ShowInfoBox()->setChecked(true);
        dlg->setDirectory(QFileInfo(path).absolutePath());
        // The name typed into its field, as the user gives it: once the field has the focus,
        // which an earlier window of the run may give it before this step, selectFile leaves
        // the field as it is.
        dlg->NameEdit()->setText(QFileInfo(path).fileName());
        QElapsedTimer clock;
        clock.start();
        // The file's details arrive while events are processed, so the loop keeps them running.
        // After five seconds it gives up, and the label checks fail instead of the test hanging.
        while (dlg->LengthLabel()->text().isEmpty() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(dlg->TagLabel()->text(), QStringLiteral("PCM"));
        EXPECT_EQ(dlg->FormatLabel()->text(), QStringLiteral("44100 Hz, 16 Bits, Stereo"));
        // 176400 samples at 44100 a second make 4.00 seconds.
        EXPECT_EQ(dlg->LengthLabel()->text(), QStringLiteral("176400 Samples (4.00 Seconds)"));
        Save(dlg, "insert-video-dialog.png");
        dlg->accept();
        // If accept was refused, the dialog is closed by force; RunCommand would otherwise not
        // return.
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            static_cast<QDialog*>(dlg)->reject();
        }
    }, 20);
    EXPECT_TRUE(app->RunCommand(ID_INSERT_VIDEO_FILE));
    EXPECT_TRUE(driver.Done());
    QApplication::processEvents();
    const CVideoTrack* track = CVideoPlayer::GetVideoTrack(doc->GetSong()->GetAudDocument());
    ASSERT_EQ(track->GetClipCount(1), 1);
    EXPECT_EQ(track->GetActive()->GetPath(), path.toStdString());
    EXPECT_TRUE(view->IsAttached());
    EXPECT_TRUE(doc->IsModified());
    // Video and sound were inserted together, yet they must form a single undo step.
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Insert Video");
}

// Drives the export dialog and then has ffprobe read the written file, so the settings are checked
// by their effect.
TEST_F(VideoViewTest, ExportVideoToAviWithAKeyFrameRate)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    InsertClip("distant.mov");
    // The process id in the name keeps runs at the same time from writing to one file.
    const std::string out = BuildPath("test-output/video/export-" + std::to_string(getpid()) + ".avi");
    ModalAnswers<CVideoFileSaveDlg> driver([&](CVideoFileSaveDlg* dlg) {
        // Without a compressor the value controls are off.
        EXPECT_EQ(dlg->VideoCombo()->currentText(), QStringLiteral("No Compression"));
        EXPECT_FALSE(dlg->KeyFrameEdit()->isEnabled());
        dlg->VideoCombo()->setCurrentIndex(dlg->VideoCombo()->findData(QStringLiteral("mpeg4")));
        EXPECT_TRUE(dlg->KeyFrameEdit()->isEnabled());
        dlg->KeyFrameEdit()->setText(QStringLiteral("25"));
        dlg->DataRateEdit()->setText(QStringLiteral("100"));
        dlg->QualitySlider()->setValue(75);
        EXPECT_EQ(dlg->QualityText()->text(), QStringLiteral("75%"));
        // The 75 served to check the text beside the slider; the export itself runs with -1.
        dlg->QualitySlider()->setValue(-1);
        dlg->AudioCombo()->setCurrentIndex(dlg->AudioCombo()->findData(QStringLiteral("mp2")));
        // The name typed into its field, as the user gives it: once the field has the focus,
        // which may come before or after this step, selectFile leaves the field as it is.
        dlg->setDirectory(QFileInfo(QString::fromStdString(out)).absolutePath());
        dlg->NameEdit()->setText(QFileInfo(QString::fromStdString(out)).fileName());
        QApplication::processEvents();
        Save(dlg, "export-video-dialog.png");
        // QFileDialog makes accept protected, so it is called through QDialog, where it is public.
        // The call is virtual and still reaches the dialog's own version.
        static_cast<QDialog*>(dlg)->accept();
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            static_cast<QDialog*>(dlg)->reject();
        }
    }, 20);
    EXPECT_TRUE(app->RunCommand(ID_FILE_EXPORT_VIDEO));
    EXPECT_TRUE(driver.Done());
    const std::string keys = ShellOutput("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 '" + out + "'");
    std::string want;
    // One line per frame, 1 for a key frame: with a rate of 25, frames 0, 25, 50 up to 275 are
    // keys, 12 of the 300.
    for (int i = 0; i < 300; ++i)
        want += i % 25 == 0 ? "1\n" : "0\n";
    // Comparing inside EXPECT_TRUE prints just the length on failure, not hundreds of lines.
    EXPECT_TRUE(keys == want) << keys.size();
    EXPECT_EQ(ProbeValue(out, "a", "codec_name"), "mp2");
    std::filesystem::remove(out);
}

}  // namespace
