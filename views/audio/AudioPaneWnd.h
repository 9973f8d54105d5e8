// The audio view's pane of clip rows: a thin window that hands its mouse and its drops to the
// view and asks the view to paint the rectangle it must draw; the view keeps every state.
#pragma once

#include <QWidget>

class CAudioView;

class CAudioPaneWnd : public QWidget {
public:
    CAudioPaneWnd(CAudioView* view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // The right press has opened this window's menu: the request the window system sends after
    // it is taken here, or the view would open its clip menu as a second one.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    CAudioView* m_view;
};

// A forwarded mouse message sets the view's mouse source for its duration (when none is set).
class CAudioMouseSource {
public:
    CAudioMouseSource(CAudioView* view, int source);
    ~CAudioMouseSource();

private:
    CAudioView* m_view;
    bool m_set;
};

// The flags of a mouse event as the view takes them: buttons held, Shift and Ctrl.
unsigned AudioMouseFlags(const QMouseEvent* e);
