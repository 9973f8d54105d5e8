// A notation device that keeps every shape drawn (and still paints it into its image), so that tests
// read a drawing as a list: rules, glyphs with their code and origin, texts, ellipses, arcs.
#pragma once

#include "notation/draw/NotationDC.h"
#include "notation/draw/NotationFont.h"
#include "platform/ui/UiApp.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

struct DrawOp {
    char kind; // 'R' rect, 'L' line, 'E' ellipse, 'P' polygon, 'A' arc, 'G' glyph, 'T' text, 'I' inverted line
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int code = 0;        // glyph code
    bool filled = false; // ellipse, polygon
    std::string text;
    COLORREF color = 0;

    DrawOp(char k, int a = 0, int b = 0, int c = 0, int d = 0) : kind(k), x1(a), y1(b), x2(c), y2(d) {}
};

class RecordingDC : public CNotationDC {
public:
    explicit RecordingDC(QPainter& p) : CNotationDC(p) {}

    void FillRect(int x1, int y1, int x2, int y2) override
    {
        Add({'R', std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
        CNotationDC::FillRect(x1, y1, x2, y2);
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        Add({'L', x1, y1, x2, y2});
        CNotationDC::Line(x1, y1, x2, y2);
    }
    void Ellipse(int l, int t, int r, int b, bool filled) override
    {
        DrawOp op{'E', l, t, r, b};
        op.filled = filled;
        Add(op);
        CNotationDC::Ellipse(l, t, r, b, filled);
    }
    void Polygon(const QPoint* pts, int n, bool filled) override
    {
        DrawOp op{'P', pts[0].x(), pts[0].y(), n, 0};
        op.filled = filled;
        Add(op);
        CNotationDC::Polygon(pts, n, filled);
    }
    void Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) override
    {
        DrawOp op{'A', l, t, r, b};
        op.code = ys; // the start point's y: below the head or above it
        Add(op);
        CNotationDC::Arc(l, t, r, b, xs, ys, xe, ye);
    }
    void Glyph(int code, int x, int y) override
    {
        DrawOp op{'G', x, y};
        op.code = code;
        Add(op);
        CNotationDC::Glyph(code, x, y);
    }
    void Text(int x, int y, const QString& text) override
    {
        DrawOp op{'T', x, y};
        op.text = text.toStdString();
        op.code = GetTextFont().bold() ? 1 : 0;
        Add(op);
        CNotationDC::Text(x, y, text);
    }
    void TextInRect(const QString& text, const CRect& r, unsigned flags) override
    {
        DrawOp op{'T', r.left, r.top, r.right, r.bottom};
        op.text = text.toStdString();
        Add(op);
        CNotationDC::TextInRect(text, r, flags);
    }
    void InvertLine(int x, int y1, int y2) override
    {
        Add({'I', x, y1, x, y2});
        CNotationDC::InvertLine(x, y1, y2);
    }

    std::vector<DrawOp> Ops(char kind) const
    {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
    std::vector<DrawOp> Glyphs(int code) const
    {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops)
            if (op.kind == 'G' && op.code == code)
                out.push_back(op);
        return out;
    }
    std::vector<DrawOp> ops;

private:
    void Add(DrawOp op)
    {
        op.color = GetColor();
        ops.push_back(op);
    }
};

// An image with a painter and a recording device on it, the notation font at a staff space.
struct RecordingCanvas {
    explicit RecordingCanvas(int staffSpace = 8, int width = 400, int height = 200)
        : image((CUiApp::Ensure(), QImage(width, height, QImage::Format_RGB32)))
    {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        dc = std::make_unique<RecordingDC>(*painter);
        dc->SetNotationFont(MakeNotationFont(4 * staffSpace));
    }
    ~RecordingCanvas()
    {
        dc.reset();
        painter->end();
    }
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<RecordingDC> dc;
};
