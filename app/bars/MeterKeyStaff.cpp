#include "app/bars/MeterKeyStaff.h"

#include "platform/ui/DC.h"
#include "platform/ui/SysColor.h"
#include "song/MeterKeyMap.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// Staff steps (half line gaps) below the top line of a treble staff for the accidentals in
// their order: sharps F C G D A E B, flats B E A D G C F.
const int kSharpSteps[] = {0, 3, -1, 2, 5, 1, 4};
const int kFlatSteps[] = {4, 1, 5, 2, 6, 3, 7};
} // namespace

void DrawMeterKeyStaff(CDC& dc, const CRect& rect, const MeterKeyEntry& entry)
{
    const int count = std::min(7, std::abs(entry.key));
    // Five lines in the height; the accidentals and a time signature in the width.
    const int gap = std::min(rect.Height() / 6, (rect.Width() - 4) / (count + 3));
    if (gap < 3)
        return;
    QPainter& p = dc.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = ToQColor(GetSysColor(COLOR_BTNTEXT));
    const int top = rect.top + (rect.Height() - 4 * gap) / 2;
    const int left = rect.left + 2;
    const int right = rect.right - 2;
    p.setPen(QPen(ink, 1));
    for (int line = 0; line < 5; ++line)
        p.drawLine(left, top + line * gap, right, top + line * gap);

    // The key signature: at most seven accidentals, each a step apart.
    QFont accidentalFont;
    accidentalFont.setPixelSize(gap * 3);
    p.setFont(accidentalFont);
    int x = left + 2;
    const int stepWidth = std::max(4, gap);
    for (int i = 0; i < count; ++i) {
        const int step = entry.key > 0 ? kSharpSteps[i] : kFlatSteps[i];
        const int y = top + step * gap / 2;
        // A flat's belly sits below the glyph's centre; a sharp's middle is its centre.
        const int lift = entry.key > 0 ? 0 : gap * 2 / 3;
        const QRect box(x, y - gap * 2 - lift, stepWidth + 2, gap * 4);
        p.drawText(box, Qt::AlignCenter, entry.key > 0 ? QStringLiteral("\u266F") : QStringLiteral("\u266D"));
        x += stepWidth;
    }

    // The time signature: beats over the beat's note value, each in two line gaps.
    QFont digits;
    digits.setBold(true);
    digits.setPixelSize(gap * 2 + 1);
    p.setFont(digits);
    const int value = entry.beatValue >= 0 && entry.beatValue < 8 ? 1 << entry.beatValue : 4;
    const int textLeft = x + (count ? gap / 2 + 2 : 2);
    const QRect upper(textLeft, top - 1, std::max(gap * 3, right - textLeft), gap * 2 + 1);
    const QRect lower(textLeft, top + gap * 2 - 1, upper.width(), gap * 2 + 1);
    p.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter, QString::number(entry.beats));
    p.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter, QString::number(value));
    p.restore();
}
