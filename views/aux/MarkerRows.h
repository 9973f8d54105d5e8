// What the markers view, its printing and the Markers pick dialog share: our own lock picture,
// the texts of a marker row (SMPTE time, measure:beat:tick, the name cut to 255 characters for the
// row only) and the painting of one row in columns.
#pragma once

#include <QString>
#include <cstdint>

class CSeq;
class QPainter;
class QRect;

// A closed padlock filling the rectangle.
void DrawLockPicture(QPainter& p, const QRect& r);

QString MarkerSmpteText(CSeq* song, int32_t tick);
QString MarkerMbtText(CSeq* song, int32_t tick);
// The first 255 characters of a name, as a row shows it.
QString MarkerRowName(const char* name);

// One row at rect: the SMPTE time at x + w, the lock at x + 13w, the measure:beat:tick time
// right-aligned to x + mbtRight and the text from x + textLeft, w being the interface font's
// average character width.
struct SMarkerColumns {
    int mbtRight;  // in w
    int textLeft;  // in w
};
void PaintMarkerRow(QPainter& p, const QRect& rect, CSeq* song, int32_t tick, bool locked, const QString& text,
                    SMarkerColumns columns);
// The columns moved right as far as the measure:beat:tick heading, right-aligned to mbtRight in
// the interface font, needs to keep half a character clear of the lock column (which ends at 15w);
// the rows and the headings then share them.
SMarkerColumns FitMarkerColumns(SMarkerColumns columns, const QString& mbtHeading);
