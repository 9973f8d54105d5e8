// The document's audio commands (the clip menu's processing items) while an audio view shows the
// clips: the view paints while the command's progress box shows, when the command's copies have
// already replaced the clips' events, and afterwards shows the processed audio.
#include "AudioViewFixture.h"

#include "audio/AudEvent.h"
#include "editing/AudProgressSinks.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/audio/AudioPaneWnd.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The pane painted at once on every report of the progress box, as the box's own event
// processing would paint it.
QWidget* g_paintedPane = nullptr;
AudPercentDoneHook g_boxHook = nullptr;
int g_paints = 0;

int PaintThenShow(int64_t done, int64_t total, const char* text, bool cancelAllowed)
{
    if (g_paintedPane) {
        g_paintedPane->repaint();
        ++g_paints;
    }
    return g_boxHook ? g_boxHook(done, total, text, cancelAllowed) : 1;
}

class AudioViewMenuEditTest : public AudioViewFixture {
protected:
    void TearDown() override
    {
        if (g_paintedPane)
            SetAudPercentDoneHook(g_boxHook);
        g_paintedPane = nullptr;
        g_boxHook = nullptr;
        AudioViewFixture::TearDown();
    }
    static int64_t Peak(const CAudEvent* a)
    {
        const int64_t n = a->GetDuration();
        std::vector<int32_t> data(static_cast<size_t>(n));
        if (n <= 0 || !a->GetWaveDataLong(0, n - 1, data.data()))
            return -1;
        int64_t peak = 0;
        for (int32_t v : data)
            peak = std::max<int64_t>(peak, std::abs(static_cast<int64_t>(v)));
        return peak;
    }
};

} // namespace

TEST_F(AudioViewMenuEditTest, APaintWhileTheCommandRunsReadsNoReplacedEvent)
{
    if (!MakeSong({0, 1}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ShowBothClips();
    CStream* clip = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectNone();
    sel->SelectTrack(0, true);
    sel->SelectEvent(clip, 0);
    sel->SetSampleRange(0, view->Rows().GetRow(0).GetClip(0).end);
    QApplication::processEvents();
    const int64_t before = Peak(view->Rows().GetRow(0).GetClip(0).event);
    ASSERT_GT(before, 0);

    g_paintedPane = view->GetPane();
    g_boxHook = SetAudPercentDoneHook(&PaintThenShow);
    const int steps = doc->GetUndoHistory().GetCount();
    // Normalize reads and writes the whole clip with progress reports.
    ASSERT_TRUE(app->RunCommand(ID_AUDIO_NORMALIZE));
    QApplication::processEvents();
    EXPECT_GT(g_paints, 0);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    view->GetPane()->repaint();
    // The row shows the processed clip, louder than before.
    EXPECT_GT(Peak(view->Rows().GetRow(0).GetClip(0).event), before);
    Grab(frame, "menu-normalize.png");
}
