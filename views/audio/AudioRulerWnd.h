// The audio view's time ruler: the marker strip (markers as flags, loop and punch points as
// triangles) over the time scale in the view's display format (measures and beats, SMPTE time
// or samples) with the selection inverted. It shares the pane's horizontal axis; its clicks go
// to the view, a double-click cycles the format, a right-click edits a marker or opens menu 402,
// and a drag in the scale moves Now while the transport is stopped.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class CAudioView;

class CAudioRulerWnd : public QWidget {
public:
    // Menu 402.
    static const int kMenuCommands[8];

    CAudioRulerWnd(CAudioView* view, QWidget* parent);

    // The marker under the pointer (strip only), -1 when none.
    int MarkerAt(int x, int y) const;
    // The labels the scale writes, left to right, with their x (what the paint draws).
    struct SLabel {
        int x;
        QString text;
        bool longLine;
        bool line = true;  // false: a label between the lines
    };
    std::vector<SLabel> ScaleMarks() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // The right press has opened this window's menu: the request the window system sends after
    // it is taken here, or the view would open its clip menu as a second one.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnRButtonDown(int x, int y);

    CAudioView* m_view;
    QPoint m_lastMouse{-1, -1};
};
