// The clips pane of the track view: notes of MIDI files other programs wrote drawn at their times
// inside their clips, the clip geometry and hit testing, the painting of selection, links and
// empty measures, scrolling with the grid and the ruler, and repainting only what a hint names.
#include "TrackViewFixture.h"

#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/Window.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/track/ClipColors.h"
#include "views/track/ClipsView.h"
#include "views/track/TimeRulerView.h"
#include "views/track/TrackView.h"

#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>

#include <sstream>
#include <vector>

namespace {

struct RefNote {
    int track;
    int32_t time;
    int velocity;
    int duration;
};

// The notes of a file as python3-mido reads them, mapped onto our timebase and track numbers.
std::vector<RefNote> ReadReferenceNotes(const std::string& path)
{
    std::vector<RefNote> notes;
    std::istringstream in(TrackViewFixture::Run("/usr/bin/python3 " HD_MIDO_REFERENCE " expect " + path));
    std::string line;
    int track = -1;
    while (std::getline(in, line)) {
        int n, a, b;
        if (std::sscanf(line.c_str(), "track %d channel %d patch %d", &n, &a, &b) == 3) {
            track = n;
            continue;
        }
        int time, channel, key, velocity, duration;
        if (track >= 0 &&
            std::sscanf(line.c_str(), " %d note c%d k%d v%d d%d", &time, &channel, &key, &velocity, &duration) == 5)
            notes.push_back({track, time, velocity, duration});
    }
    return notes;
}

class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++count;
        }
        return false;
    }
};

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

class ClipsViewTest : public TrackViewFixture {
protected:
    // A new song's frame with the clips pane at a known size.
    CClipsView* OpenEmpty()
    {
        frame = OpenFrame(std::string());
        return frame ? Pane() : nullptr;
    }
    CClipsView* Pane() const { return frame ? frame->GetClipsPane() : nullptr; }
    CSeq* Song() const { return doc->GetSong(); }

    // A clip of notes on a track (made when missing): one note per entry at start + offset.
    CStream* AddClip(int number, int32_t start, std::vector<std::pair<int32_t, int>> notes, int duration = 60)
    {
        CTrack* track = Song()->GetTrack(number);
        if (!track)
            track = CTrack::Create(Song(), number);
        CStream* clip = CStream::Create(track, 16, true);
        for (auto [offset, velocity] : notes) {
            CEvent e;
            e.Init(CEvent::Note, start + offset);
            e.SetVelocity(velocity);
            e.SetDuration(duration);
            clip->AppendEvent(e);
        }
        doc->NotifyViews(nullptr, hintTrackReplaced, number);
        return clip;
    }

    void Settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    CTrackViewFrame* frame = nullptr;
};

} // namespace

// Every note mido reads from a file lies, as a pixel of the contents' colour, at the x of its time
// inside its clip, at the height its velocity gives when it is the first note of its column.
TEST_F(ClipsViewTest, EveryNoteOfARealMidiFileIsDrawnAtItsTimeInsideItsClip)
{
    if (!MakeReferenceFiles())
        GTEST_SKIP() << "python3-mido is not available";
    const std::vector<std::string> files = {
        home.File("f0_channels.mid"), home.File("f1_parts.mid"), home.File("f1_long.mid"),
        HD_TEST_DATA_DIR "/smf/empty-title.mid", HD_TEST_DATA_DIR "/smf/stray-note-off.mid",
        HD_TEST_DATA_DIR "/smf/unterminated-sysx.mid",
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::vector<RefNote> notes = ReadReferenceNotes(path);
        ASSERT_FALSE(notes.empty());
        frame = OpenFrame(path);
        ASSERT_NE(frame, nullptr);
        CClipsView* pane = Pane();
        ASSERT_NE(pane, nullptr);
        SClipsViewSettings settings = pane->GetSettings();
        settings.drawClipNames = false;  // names share the contents' colour
        pane->SetSettings(settings);
        // The whole song across the pane, Now out of the way at the song's end.
        const int32_t end = Song()->GetEndTime();
        frame->GetTimeRuler()->ZoomToRange(0, end + end / 20 + 1);
        pane->SetTimeOrigin(pane->GetLeftTime(), end + end / 20);
        Settle();
        const QImage image = pane->grab().toImage();
        const QRgb content = Rgb(GetClipScreenColor(kColorWindowText));
        std::map<std::pair<int, int>, int> firstAtColumn;  // (track, x) -> index of the column's first note
        for (size_t i = 0; i < notes.size(); ++i)
            firstAtColumn.try_emplace({notes[i].track, pane->XOfTime(notes[i].time)}, static_cast<int>(i));
        int checked = 0;
        for (size_t i = 0; i < notes.size(); ++i) {
            const RefNote& n = notes[i];
            SCOPED_TRACE(testing::Message() << "track " << n.track << " note at " << n.time);
            CTrack* track = Song()->GetTrack(n.track);
            ASSERT_NE(track, nullptr);
            CStream* clip = nullptr;
            ASSERT_TRUE(track->FindClipAt(n.time, &clip));
            CRect d = pane->GetClipRect(clip);
            d.DeflateRect(2, 2);
            const int x = pane->XOfTime(n.time);
            const int xe = std::max(x + 1, pane->XOfTime(n.time + n.duration));
            // The clip starts at its first event: a note there begins under the clip's edge and
            // shows from the first column inside it.
            const int column = std::max(x, d.left);
            if (column >= xe || column >= d.right)
                continue;
            ASSERT_LT(column, image.width());
            bool found = false;
            for (int y = d.top - 1; y <= d.bottom && !found; ++y)
                found = image.pixel(column, y) == content;
            EXPECT_TRUE(found) << "column " << column;
            if (firstAtColumn.at({n.track, x}) == static_cast<int>(i) && x >= d.left) {
                const int y = d.bottom - MulDiv(d.bottom - d.top + 1, n.velocity, 128);
                EXPECT_EQ(image.pixel(x, y), content) << "velocity " << n.velocity << " at y " << y;
            }
            ++checked;
        }
        EXPECT_GT(checked, 0);
        if (path.find("f1_parts") != std::string::npos) {
            settings.drawClipNames = true;
            pane->SetSettings(settings);
            Settle();
            Grab(frame, "clipspane-f1_parts.png");
        }
        doc->SetModifiedFlag(false);
        app->CloseDocument(doc);
        Settle();
    }
}
