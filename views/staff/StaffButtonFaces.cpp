// The pictures of the staff frame's buttons, 16 by 15, drawn here: the palette's note values,
// dot, triplet and symbols, and the first bar's zoom, snap, fill, trim and pick-tracks buttons.
#include "views/staff/StaffViewFrame.h"
#include "views/timeline/ToolFaces.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A note head at the bottom left, filled or hollow, with a stem and flags.
void DrawNote(QPainter& p, bool filled, bool stem, int flags)
{
    // The shift and tilt hold for the head only; the restore below puts the axes back, so the stem
    // and flags use plain picture coordinates.
    p.save();
    p.translate(6, 11.5);
    p.rotate(-20);
    p.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    // A hollow head is all outline and needs the heavier pen to be seen at this size.
    p.setPen(QPen(Qt::black, filled ? 0.8 : 1.3));
    p.drawEllipse(QRectF(-3.4, -2.3, 6.8, 4.6));
    p.restore();
    if (!stem)
        return;
    p.setPen(QPen(Qt::black, 1.1));
    p.drawLine(QPointF(9, 11), QPointF(9, 1));
    p.setBrush(Qt::NoBrush);
    // Each flag starts 2.6 below the one before. Three flags start at 1, 3.6 and 6.2, and the last
    // ends at 12.2, still inside the height of 15.
    for (int f = 0; f < flags; ++f) {
        const double y = 1 + f * 2.6;
        QPainterPath flag(QPointF(9, y));
        flag.cubicTo(QPointF(10, y + 2), QPointF(14, y + 3), QPointF(12.5, y + 6));
        p.drawPath(flag);
    }
}

// Centres the text over the whole 16 by 15 face. The font size is set in pixels, so the letter
// keeps its proportion to the picture whatever the screen's resolution.
void DrawLetter(QPainter& p, const QString& text, bool bold, bool italic)
{
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, 16, 15), Qt::AlignCenter, text);
}

// The lens is painted first and filled white, so the sign drawn after it lies on top. The
// horizontal stroke is common to both signs; plus adds the vertical one.
void DrawMagnifier(QPainter& p, bool plus)
{
    p.setPen(QPen(Qt::black, 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Qt::black, 2.4));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(QPointF(3.8, 6), QPointF(8.2, 6));
    if (plus)
        p.drawLine(QPointF(6, 3.8), QPointF(6, 8.2));
}

} // namespace

namespace {

// Paints the face for one command id in coordinates of 16 by 15. An id without a case paints
// nothing, so a new button needs its own case here.
void DrawButtonFace(QPainter& p, int id)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case ID_STAFF_WHOLE_NOTE: DrawNote(p, false, false, 0); break;
    case ID_STAFF_HALF_NOTE: DrawNote(p, false, true, 0); break;
    case ID_STAFF_QUARTER_NOTE: DrawNote(p, true, true, 0); break;
    case ID_STAFF_EIGHTH_NOTE: DrawNote(p, true, true, 1); break;
    case ID_STAFF_SIXTEENTH_NOTE: DrawNote(p, true, true, 2); break;
    case ID_STAFF_THIRTY_SECOND_NOTE: DrawNote(p, true, true, 3); break;
    case ID_STAFF_DOTTED:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(5.5, 5, 5, 5));
        break;
    case ID_STAFF_TRIPLET: DrawLetter(p, QStringLiteral("3"), true, false); break;
    case ID_STAFF_LYRIC: DrawLetter(p, QStringLiteral("L"), true, false); break;
    case ID_STAFF_CHORD: DrawLetter(p, QStringLiteral("C"), true, false); break;
    case ID_STAFF_EXPRESSION: DrawLetter(p, QStringLiteral("f"), true, true); break;
    case ID_STAFF_HAIRPIN:
        // Both lines start at the same point on the left and spread to 10 apart on the right,
        // which gives an opening hairpin.
        p.setPen(QPen(Qt::black, 1.3));
        p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 2.5));
        p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 12.5));
        break;
    case ID_STAFF_PEDAL: {
        DrawLetter(p, QStringLiteral("P"), true, true);
        p.setPen(QPen(Qt::black, 1.2));
        p.drawLine(QPointF(11, 12.5), QPointF(15, 12.5));
        break;
    }
    case ID_STAFF_ZOOM_OUT: DrawMagnifier(p, false); break;
    case ID_STAFF_ZOOM_IN: DrawMagnifier(p, true); break;
    case ID_SNAP_TO_GRID:
        p.setPen(QPen(Qt::black, 1));
        // The four lines each way lie at 2.5, 6, 9.5 and 13, so one loop can draw a column and a
        // row per step.
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(2.5 + 3.5 * i, 1.5), QPointF(2.5 + 3.5 * i, 13.5));
            p.drawLine(QPointF(1.5, 2.5 + 3.5 * i), QPointF(13.5, 2.5 + 3.5 * i));
        }
        break;
    case ID_STAFF_FILL_DURATIONS:
    case ID_STAFF_TRIM_DURATIONS: {
        // Both faces share the bar line and an arrow pointing at it. For fill the tip is at 11.5,
        // just short of the bar line at 12.5; for trim it is at 8.5, which leaves room for the
        // stop mark at 9.5.
        const bool fill = id == ID_STAFF_FILL_DURATIONS;
        p.setPen(QPen(Qt::black, 1.6));
        p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 13.5)); // the bar line
        const double tip = fill ? 11.5 : 8.5;
        p.setPen(QPen(Qt::black, 1.3));
        p.drawLine(QPointF(1.5, 7.5), QPointF(tip, 7.5));
        p.drawLine(QPointF(tip - 3, 4.5), QPointF(tip, 7.5));
        p.drawLine(QPointF(tip - 3, 10.5), QPointF(tip, 7.5));
        if (!fill) {
            // Stopped short: a stop mark, the line running on past the bar line.
            p.drawLine(QPointF(tip + 1, 4), QPointF(tip + 1, 11));
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawLine(QPointF(tip + 1, 7.5), QPointF(15.5, 7.5));
        }
        break;
    }
    case ID_AUDIO_PICK_TRACKS:
        // Two arrows side by side: the left one points up, the right one down.
        p.setPen(QPen(Qt::black, 1.3));
        p.drawLine(QPointF(5, 13.5), QPointF(5, 1.5));
        p.drawLine(QPointF(2, 4.5), QPointF(5, 1.5));
        p.drawLine(QPointF(8, 4.5), QPointF(5, 1.5));
        p.drawLine(QPointF(11, 1.5), QPointF(11, 13.5));
        p.drawLine(QPointF(8, 10.5), QPointF(11, 13.5));
        p.drawLine(QPointF(14, 10.5), QPointF(11, 13.5));
        break;
    default: break;
    }
}

} // namespace

QIcon CStaffViewFrame::ButtonFace(int id)
{
    // The id is captured by value, so the painting function does not depend on this call's
    // argument staying alive.
    return PaintToolFace([id](QPainter& p) { DrawButtonFace(p, id); });
}
