// The piano roll opened from the View menu on a MIDI file another program wrote: its panes, the
// notes drawn where python3-mido puts them, the keyboard, the title.
#include "PianoRollFixture.h"

#include "views/base/EmptyPaneView.h"
#include "views/timeline/ScreenColors.h"

#include <QImage>

TEST_F(PianoRollFixture, OpensFromTheViewMenuOnTheCurrentTrackAndDrawsItsNotesWhereMidoPutsThem)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CPianoRollViewFrame* frame = OpenPianoRoll(kBlupi, 1);
    ASSERT_TRUE(frame);
    CPianoRollView* notes = frame->GetNotePane();
    ASSERT_TRUE(notes);
    ASSERT_TRUE(notes->GetTrack());
    EXPECT_EQ(notes->GetTrackNumber(), 1);
    Grab(frame, "open_track1.png");

    const std::vector<MidoNote> mido = ReadMidoNotes(kBlupi);
    if (mido.empty())
        GTEST_SKIP() << "python3-mido is missing";
    const QImage picture = notes->grab().toImage();
    const int R = notes->RowHeight();
    const int top = notes->GetTopKey();
    const int32_t right = notes->RightTime();
    const int nowX = notes->XOfTime(notes->GetNowTime());
    const int tpq = notes->GetTicksPerQuarter();
    const QColor text = ToQColor(GetScreenColor(kScreenWindowText));
    const QColor fill = ToQColor(GetScreenColor(kScreenEvents));
    int probed = 0;
    for (const MidoNote& n : mido) {
        if (n.track != 1 || n.time < notes->GetLeftTime() || n.time + 2 * tpq >= right || n.key > top ||
            n.key <= top - notes->VisibleRows())
            continue;
        // Shown as long as it lasts, a 32nd at least.
        const int width = std::max(n.duration, tpq / 8);
        bool alone = true;
        for (const MidoNote& o : mido)
            if (&o != &n && o.track == n.track && o.key == n.key && o.time < n.time + width + tpq &&
                o.time + std::max(o.duration, tpq / 8) + tpq > n.time)
                alone = false;
        if (!alone)
            continue;
        const int x1 = notes->XOfTime(n.time), x2 = notes->XOfTime(n.time + width) - 1;
        const int y = R * (top - n.key);
        SCOPED_TRACE("note at " + std::to_string(n.time) + " key " + std::to_string(n.key));
        ASSERT_GE(x2, x1);
        if (x1 != nowX)
            EXPECT_EQ(picture.pixelColor(x1, y + R / 2), text);
        EXPECT_EQ(picture.pixelColor(x2, y + R / 2), text);
        EXPECT_EQ(picture.pixelColor((x1 + x2) / 2, y), text);
        EXPECT_NE(picture.pixelColor((x1 + x2) / 2, y - 1), text);
        // Past the right edge: no more of the note (a rule line may run there).
        EXPECT_NE(picture.pixelColor(x2 + 1, y + R / 2), fill);
        EXPECT_NE(picture.pixelColor(x2 + 1, y + R / 2), text);
        if (x2 - x1 > 4)
            EXPECT_EQ(picture.pixelColor(x1 + 3, y + R / 2), fill);
        ++probed;
    }
    EXPECT_GT(probed, 5);
}
