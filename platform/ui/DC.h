// A drawing context over QPainter with the pen, font, colours and operations the controls use.
// Coordinates are pixels; rectangles exclude their right and bottom edges; lines exclude their end.
#pragma once

#include "platform/ui/Rect.h"
#include "platform/ui/SysColor.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <memory>

class QTextLayout;

// Text-drawing flags of DrawText.
enum EDrawTextFlags : unsigned {
    DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOCLIP = 0x100, DT_NOPREFIX = 0x800,
};

enum EBkMode { TRANSPARENT = 1, OPAQUE = 2 };

class CDC {
public:
    explicit CDC(QPainter& painter);
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter& Painter() { return m_p; }

    COLORREF GetBkColor() const { return m_bk; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetTextColor() const { return m_text; }
    COLORREF SetTextColor(COLORREF c);
    int SetBkMode(int mode);

    // Pens: a one-pixel solid pen of a colour, or the stock black pen. Returns the previous pen.
    QPen SelectPen(const QPen& pen);
    QPen SelectSolidPen(COLORREF c, int width = 1) { return SelectPen(QPen(ToQColor(c), width)); }
    void SelectStockBlackPen() { SelectSolidPen(RGB(0, 0, 0)); }
    const QPen& GetPen() const { return m_pen; }

    QFont SelectFont(const QFont& font);
    const QFont& GetFont() const { return m_font; }
    // Width and height of a single line of text in the current font.
    QSize GetTextExtent(const QString& text) const;

    void MoveTo(int x, int y) { m_x = x; m_y = y; }
    void LineTo(int x, int y);
    void FillSolidRect(const CRect& r, COLORREF c);
    void FillRect(const CRect& r, const QBrush& brush);
    void SetPixel(int x, int y, COLORREF c);
    // The text's cell at (x, y), the background filled first when the mode is opaque.
    void TextOut(int x, int y, const QString& text);
    // Multi-line text in a rectangle, with the DT_ flags.
    void DrawText(const QString& text, const CRect& r, unsigned flags);
    void DrawImage(int x, int y, const QImage& image);
    void DrawImage(const CRect& target, const QImage& image);
    void InvertRect(const CRect& r);
    void DrawFocusRect(const CRect& r);
    void Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight);

private:
    QPainter& m_p;
    COLORREF m_bk = RGB(255, 255, 255);
    COLORREF m_text = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    QPen m_pen;
    QFont m_font;
    int m_x = 0, m_y = 0;
    // The last text measured in m_font: a text is usually measured to place it, then drawn, and
    // shaping it is most of the cost of a small read-out's paint. On a window it is laid out once
    // for both (m_measuredLayout), as drawText would lay it out in the text's cell; a text that
    // needs drawText's own handling (tabs, line breaks, a right-to-left painter) has no layout.
    mutable QString m_measured;
    mutable QSize m_measuredExtent;
    mutable bool m_measuredValid = false;
    mutable std::unique_ptr<QTextLayout> m_measuredLayout;
    mutable Qt::LayoutDirection m_measuredDirection = Qt::LeftToRight;
};
