/*
 * Paints one marker row: SMPTE time, lock, measure time and text, placed by multiples of the bold
 * average character width. FitMarkerColumns settles the movable columns once from the heading, and
 * PaintMarkerRow then takes that result for each row. The time texts are empty when the song or
 * the map they need is missing.
 */
#include "views/aux/MarkerRows.h"

#include "platform/ui/InterfaceFont.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

void DrawLockPicture(QPainter& p, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = r.width(), h = r.height();
    const QRectF body(r.left() + w * 0.12, r.top() + h * 0.45, w * 0.76, h * 0.5);
    // The shackle: an arch over the body.
    QPen shackle(QColor(96, 96, 96), std::max<qreal>(1.0, w * 0.12));
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    const QRectF arch(r.left() + w * 0.25, r.top() + h * 0.08, w * 0.5, h * 0.7);
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so this is
    // the upper half.
    p.drawArc(arch, 0, 180 * 16);
    // The legs join the arch's middle to the body: at height 100 they run from 43 to 45. The body
    // is painted later and covers their ends.
    p.drawLine(QPointF(arch.left(), arch.center().y()), QPointF(arch.left(), body.top()));
    p.drawLine(QPointF(arch.right(), arch.center().y()), QPointF(arch.right(), body.top()));
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.setBrush(QColor(224, 176, 32));
    p.drawRoundedRect(body, w * 0.08, h * 0.08);
    // The key hole.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 40, 0));
    const qreal hole = std::max<qreal>(1.0, w * 0.14);
    p.drawEllipse(QPointF(body.center().x(), body.center().y() - hole * 0.3), hole / 2, hole / 2);
    p.restore();
}

QString MarkerSmpteText(CSeq* song, int32_t tick)
{
    const CTempoMap* tempo = song ? song->GetTempoMap() : nullptr;
    return tempo ? QString::fromStdString(tempo->FormatSmpte(tick)) : QString();
}

QString MarkerMbtText(CSeq* song, int32_t tick)
{
    const CMeterKeyMap* meter = song ? song->GetMeterKeyMap() : nullptr;
    return meter ? QString::fromStdString(meter->FormatMBT(tick, true)) : QString();
}

QString MarkerRowName(const char* name)
{
    QString text = QString::fromUtf8(name ? name : "");
    // The size counts UTF-16 units. A character occupying units 254 and 255 would be split at 255,
    // so the text is then cut to 254.
    if (text.size() > 255) {
        // Whole characters: a surrogate pair is never cut in two.
        int cut = 255;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

void PaintMarkerRow(QPainter& p, const QRect& rect, CSeq* song, int32_t tick, bool locked, const QString& text,
                    SMarkerColumns columns)
{
    const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int x = rect.left();
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    p.drawText(QRect(x + w, rect.top(), 12 * w, rect.height()), flags | Qt::AlignLeft, MarkerSmpteText(song, tick));
    if (locked) {
        // The square fits between columns 13 and 15. In a row 20 high with a unit of 7 it is 14
        // wide and sits 3 below the top.
        const int side = std::min(rect.height(), 2 * w);
        DrawLockPicture(p, QRect(x + 13 * w, rect.top() + (rect.height() - side) / 2, side, side));
    }
    p.drawText(QRect(x + 15 * w, rect.top(), (columns.mbtRight - 15) * w, rect.height()), flags | Qt::AlignRight,
               MarkerMbtText(song, tick));
    // A row too narrow for the text column gives width 0 instead of a negative one.
    p.drawText(QRect(x + columns.textLeft * w, rect.top(), std::max(0, rect.right() - x - columns.textLeft * w),
                     rect.height()),
               flags | Qt::AlignLeft, text);
}

SMarkerColumns FitMarkerColumns(SMarkerColumns columns, const QString& mbtHeading)
{
    const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int heading = QFontMetrics(CInterfaceFont::Normal()).horizontalAdvance(mbtHeading);
    // Column 15, half a unit of gap and the heading, rounded up to whole units. With a unit of 7
    // and a heading of 100 pixels this is 214 / 7 = 30, so mbtRight goes from 27 to 30 and
    // textLeft moves by 3.
    const int needed = (15 * w + w / 2 + heading + w - 1) / w;
    if (needed > columns.mbtRight) {
        // Done before mbtRight is overwritten, because the shift needs its old value; the gap
        // between the two columns stays the same.
        columns.textLeft += needed - columns.mbtRight;
        columns.mbtRight = needed;
    }
    return columns;
}
