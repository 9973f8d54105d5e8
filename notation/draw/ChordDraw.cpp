/*
 * Paints chord symbols through a CNotationDC. The grid function goes from the string and fret
 * lines to the marks, the fret label and the barre arcs, then hands the name to DrawChordName,
 * which also does the whole job when there is no grid to show. Colour, alignment and notation font
 * are state of the shared context, so both functions put back what they changed before they
 * return.
 */
#include "notation/draw/ChordDraw.h"

#include "notation/ChordGrid.h"
#include "notation/StaffMath.h"
#include "notation/draw/NotationDC.h"
#include "notation/draw/NotationFont.h"
#include "song/Event.h"
#include "ui/ScreenColors.h"

#include <QFontMetrics>

#include <cstring>
#include <string>

void DrawChordName(CNotationDC& dc, int x, int y, const char* name)
{
    if (!name)
        return;
    std::string text(name);
    const size_t bracket = text.find('[');
    if (bracket != std::string::npos)
        text.resize(bracket);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.find_first_of("b#") == std::string::npos) {
        dc.Text(x, y, QString::fromStdString(text));
        return;
    }
    // cx below is a running left edge, so the text must be left-aligned whatever the caller had
    // set.
    const unsigned align = dc.SetTextAlign(NtaLeft | NtaBottom);
    const QFontMetrics fm(dc.GetTextFont());
    const int h = fm.boundingRect(QLatin1Char('M')).height();
    // The original font at 44/29 of the capital's height; Emmentaler at 0.76 of that.
    const QRawFont signs = MakeNotationFont(StaffMulDiv(StaffMulDiv(h, 44, 29), 76, 100));
    if (!signs.isValid()) {
        dc.SetTextAlign(align);
        return;
    }
    const int wb = GetGlyphBox(signs, 'b').advance, ws = GetGlyphBox(signs, '#').advance;
    const int g = StaffMulDiv(ws, 1, 4);
    // The width is summed first because drawing starts half of it left of x. A sign counts its
    // advance plus a gap g on both sides: with ws 8 and g 2 a sharp takes 12.
    int total = 0;
    std::string run;
    for (char c : text) {
        if (c == 'b' || c == '#')
            total += (c == 'b' ? wb : ws) + 2 * g;
        else
            total += fm.horizontalAdvance(QLatin1Char(c));
    }
    int cx = x - total / 2;
    const QRawFont saved = dc.GetNotationFont();
    auto flush = [&]() {
        if (run.empty())
            return;
        const QString s = QString::fromStdString(run);
        dc.Text(cx, y, s);
        cx += fm.horizontalAdvance(s);
        run.clear();
    };
    for (char c : text) {
        if (c != 'b' && c != '#') {
            run += c;
            continue;
        }
        // The letters gathered so far must go out before the sign, since flush moves cx to where
        // the sign begins.
        flush();
        const int width = c == 'b' ? wb : ws;
        const int raise = c == 'b' ? StaffMulDiv(wb, 14, 10) : StaffMulDiv(ws, 16, 10);
        dc.SetNotationFont(signs);
        dc.Glyph(c, cx + g, y - raise);
        dc.SetNotationFont(saved);
        cx += width + 2 * g;
    }
    flush();
    dc.SetTextAlign(align);
}

void DrawChordGrid(CNotationDC& dc, const CEvent& chord, int x, int y, int S, int F, bool showGrid,
                   const bool* highlights)
{
    const int n = chord.GetChordStringCount();
    if (n <= 0 || !showGrid) {
        DrawChordName(dc, x, y, chord.GetText());
        return;
    }
    const int r = StaffMulDiv(S, 3, 8), c = StaffMulDiv(S, 5, 16), nameGap = StaffMulDiv(F, 3, 4);
    // The context's colour on entry, whatever it is; it is set again after the highlighted
    // strings.
    const COLORREF black = dc.GetColor();
    const COLORREF sounding = GetScreenColor(scNoteOn);
    auto colorOf = [&](int i) { return highlights && i < 6 && highlights[i] ? sounding : black; };
    const int width = S * (n - 1);
    // Six strings at S = 8 give a width of 40, so left is x - 20 and right x + 20. The + 1 at the
    // line ends below makes up for Line leaving out its end point.
    const int left = x - (width >> 1), right = left + width, top = y - 4 * F;
    for (int i = 0; i < n; ++i) {
        dc.SetColor(colorOf(i));
        dc.Line(left + i * S, top, left + i * S, y + 1);
    }
    dc.SetColor(black);
    for (int k = 0; k <= 4; ++k)
        dc.Line(left, top + k * F, right + 1, top + k * F);
    const int base = ChordBaseFret(chord);
    int labelFret = 0, labelY = 0;
    // The middle of a fret's space, counted from the base: with F = 10, fret 1 at base 0 and fret
    // 5 at base 4 both give top + 6.
    auto dotY = [&](int fret) { return top + (fret - base - 1) * F + F / 2 + 1; };
    for (int i = 0; i < n; ++i) {
        const int xi = left + 1 + i * S;
        const int finger = chord.GetChordFinger(i), fret = chord.GetChordFret(i);
        dc.SetColor(colorOf(i));
        if (finger == -1 && fret >= 0) {
            dc.Line(xi - c, top - 2 * c, xi + c, top);
            dc.Line(xi + c - 1, top - 2 * c, xi - c - 1, top);
        } else if (finger >= 1 && finger <= 5) {
            const int cy = dotY(fret);
            dc.Ellipse(xi - r, cy - r, xi + r, cy + r, true);
            // The last dotted string decides both the number and the height of the fret label.
            labelFret = fret;
            labelY = cy;
        } else if (finger == 0 && fret >= 0) {
            dc.Ellipse(xi - c, top - 2 * c, xi + c, top, false);
        }
    }
    dc.SetColor(black);
    if (base != 0) {
        const unsigned align = dc.SetTextAlign(NtaLeft | NtaBottom);
        const QString label = QString::asprintf("%d fr.", labelFret);
        dc.Text(right + S, labelY + dc.TextExtent(label).height() / 2, label);
        dc.SetTextAlign(align);
    }
    for (int finger = 1; finger <= 5; ++finger) {
        int g = -1, h = -1;
        for (int i = 0; i < n; ++i)
            if (chord.GetChordFinger(i) == finger) {
                if (g < 0)
                    g = i;
                h = i;
            }
        if (g >= 0 && h > g) {
            const int yg = dotY(chord.GetChordFret(g)) - 1, yh = dotY(chord.GetChordFret(h));
            // Counter-clockwise from string h on the right to string g on the left, so the arc
            // passes over the dots.
            dc.Arc(left + S * g, yg - F, left + S * h + 1, yh + F, left + S * h + 1, yh, left + S * g, yg);
        }
    }
    DrawChordName(dc, x, top - nameGap, chord.GetText());
}
