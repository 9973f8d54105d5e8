// The view of a pane that has nothing to show: button face, its window text (one line or more)
// centred at the top, a raised frame. It never keeps the focus: activating it hands the focus to
// its frame (the parent of its splitter, or the frame it is the whole content of).
#pragma once

#include <QWidget>

class CEmptyPaneView : public QWidget {
public:
    explicit CEmptyPaneView(QWidget* parent = nullptr);
    // The height of a splitter row whose pane shows n lines of text whole (a splitter pane keeps
    // a pixel of border above and below).
    static int RowHeightForLines(int n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_handingOn = false;
};
