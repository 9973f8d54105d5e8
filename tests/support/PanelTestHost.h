// A window that shows a panel's root and routes real mouse events to its controls as the panel
// window's use mode does (through CPanelCanvas: the capture widget, else the widget under the
// point; an inactive one beeps), so controls are played with the mouse before the panel window
// exists. The panel fonts are pinned to one family, and the metrics the layout asks for come
// from them; beeps are counted. Pointer moves a control asks for are kept (panel coordinates).
#pragma once

#include "panels/model/Panel.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetCtl.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelCanvas.h"
#include "platform/ui/UiApp.h"
#include "support/TestPaths.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// The layout's measures from the pinned panel fonts; the beep is counted.
struct CPanelTestMetrics : IPanelMetrics {
    int GetTextHeight(int font) override { return PanelFontTextHeight(font); }
    void Beep() override { ++beeps; }
    int beeps = 0;
};

// Makes the application, pins the fonts' family and installs the drawing factories and the
// metrics; undone by the destructor. Make one before the panels a test draws.
class CPanelDrawingSetup {
public:
    CPanelDrawingSetup()
    {
        CUiApp::Ensure();
        QFont font(QStringLiteral("DejaVu Sans"));
        QGuiApplication::setFont(font);
        IPanelMetrics::Install(&metrics);
        InstallPanelDrawing();
    }
    ~CPanelDrawingSetup() { IPanelMetrics::Install(nullptr); }
    CPanelDrawingSetup(const CPanelDrawingSetup&) = delete;
    CPanelDrawingSetup& operator=(const CPanelDrawingSetup&) = delete;

    CPanelTestMetrics metrics;
};

class CPanelTestHost : public QWidget {
public:
    CPanelTestHost(CPanel* panel, int width, int height) : m_canvas(panel)
    {
        setAttribute(Qt::WA_DontShowOnScreen);
        setMouseTracking(true); // hovering is part of playing a control
        resize(width, height);
        m_canvas.onChanged = [this](const QRect& r) { update(r); };
        m_canvas.onCursorMoved = [this](int32_t x, int32_t y) {
            int sx = 0, sy = 0;
            m_canvas.GetScrollPos(&sx, &sy);
            warps.emplace_back(x, y);
            QCursor::setPos(mapToGlobal(QPoint(x - sx, y - sy)));
        };
        m_canvas.Resize(width, height);
        show();
    }

    CPanelCanvas& Canvas() { return m_canvas; }
    const QImage& Picture() const { return m_canvas.Image(); }
    // The picture's pixel at a panel point (no scrolling in tests), without alpha.
    QRgb Pixel(int x, int y) const { return m_canvas.Image().pixel(x, y) & 0xFFFFFF; }
    void Repaint() { m_canvas.Paint(); }

    // Saves the picture as test-output/panels/<name>.png; the path, or empty on failure.
    std::string SavePicture(const std::string& name) const
    {
        const std::string dir = hd::test::BuildPath("test-output/panels");
        QDir().mkpath(QString::fromStdString(dir));
        const std::string path = dir + "/" + name + ".png";
        return m_canvas.Image().save(QString::fromStdString(path)) ? path : std::string();
    }

    std::vector<QPoint> warps;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_canvas.Image());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint pt = PanelPoint(e);
        m_canvas.MousePress(pt.x(), pt.y(), Keys(e), false);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint pt = PanelPoint(e);
        m_canvas.MousePress(pt.x(), pt.y(), Keys(e), true);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pt = PanelPoint(e);
        m_canvas.MouseMove(pt.x(), pt.y(), Keys(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint pt = PanelPoint(e);
        m_canvas.MouseRelease(pt.x(), pt.y(), Keys(e));
    }

private:
    QPoint PanelPoint(const QMouseEvent* e)
    {
        int sx = 0, sy = 0;
        m_canvas.GetScrollPos(&sx, &sy);
        return e->position().toPoint() + QPoint(sx, sy);
    }
    static unsigned Keys(const QMouseEvent* e)
    {
        unsigned keys = 0;
        if (e->buttons() & Qt::LeftButton)
            keys |= kMkLButton;
        if (e->modifiers() & Qt::ShiftModifier)
            keys |= kMkShift;
        if (e->modifiers() & Qt::ControlModifier)
            keys |= kMkControl;
        return keys;
    }

    CPanelCanvas m_canvas;
};
