// CNotationDC: what the notation draws with on a QPainter: the colour of pen, brush and text, the
// notation font and a text font, a text alignment, and the shapes every symbol is made of. Each
// shape is one virtual call, so that tests can record what a drawing made (RecordingDC).
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SysColor.h"

#include <QFont>
#include <QPoint>
#include <QRawFont>
#include <QString>

struct GlyphBox;

// Text alignment: horizontal and vertical reference of a text's position.
enum ENoteTextAlign : unsigned {
    NtaLeft = 0x0, NtaRight = 0x2, NtaCenter = 0x6, NtaHorzMask = 0x6,
    NtaTop = 0x0, NtaBottom = 0x8, NtaBaseline = 0x18, NtaVertMask = 0x18,
};

class CNotationDC {
public:
    explicit CNotationDC(QPainter& painter);
    virtual ~CNotationDC();
    CNotationDC(const CNotationDC&) = delete;
    CNotationDC& operator=(const CNotationDC&) = delete;

    QPainter& Painter() { return m_p; }
    CDC& Dc() { return m_dc; }

    COLORREF SetColor(COLORREF c);
    COLORREF GetColor() const { return m_color; }
    void SetNotationFont(const QRawFont& font);
    const QRawFont& GetNotationFont() const { return m_notation; }
    QFont SetTextFont(const QFont& font);
    const QFont& GetTextFont() const { return m_font; }
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return m_align; }

    // A filled rectangle between two corners in the current colour; a zero width or height is
    // one unit, and never thinner than a device pixel (printers get solid rules).
    virtual void FillRect(int x1, int y1, int x2, int y2);
    // A one-pixel line, its end point excluded.
    virtual void Line(int x1, int y1, int x2, int y2);
    // The ellipse inside the rectangle, filled with the current colour or outlined.
    virtual void Ellipse(int left, int top, int right, int bottom, bool filled);
    virtual void Polygon(const QPoint* points, int count, bool filled);
    // The arc of the ellipse in the rectangle, counter-clockwise from the start point's angle to the
    // end point's.
    virtual void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    // A glyph of the notation font with its origin at (x, y).
    virtual void Glyph(int code, int x, int y);
    // Text in the text font at (x, y) by the alignment.
    virtual void Text(int x, int y, const QString& text);
    // Wrapped text in a rectangle (DT_ flags of the platform's DrawText).
    virtual void TextInRect(const QString& text, const CRect& r, unsigned flags);
    // Inverts a vertical line of pixels from y1 to y2 (excluded) at x.
    virtual void InvertLine(int x, int y1, int y2);

    int GlyphAdvance(int code) const;
    GlyphBox GetGlyphBox(int code) const;
    QSize TextExtent(const QString& text) const;

protected:
    QPainter& m_p;
    CDC m_dc;
    COLORREF m_color = RGB(0, 0, 0);
    QRawFont m_notation;
    QFont m_font;
    unsigned m_align = NtaLeft | NtaBaseline;

private:
    // The notation font's glyph indexes and boxes by code, measured once per font.
    struct GlyphCache {
        bool known = false;
        quint32 index = 0;
        int advance = 0;
        int width = 0, height = 0, left = 0, ascent = 0;
    };
    const GlyphCache& Cached(int code) const;
    mutable GlyphCache m_cache[128];
};
