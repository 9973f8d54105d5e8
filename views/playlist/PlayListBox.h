// The rows of the play list: one per song and the closing End row, painted by the row delegate;
// Enter, Esc, Insert and Delete; rows dragged within the list (a move, or a copy with Ctrl held,
// shown by our own cursors; Esc cancels); files dropped from outside (text/uri-list).
#pragma once

#include "views/playlist/PlayListView.h"

#include <QListWidget>

class CPlayListBox : public QListWidget {
public:
    explicit CPlayListBox(CPlayListView* view);

    CPlayListView* GetView() const { return m_view; }
    CPlayListView::EDragMode GetDragMode() const { return m_dragMode; }
    int GetDragSource() const { return m_dragSource; }
    // Ends a drag without changing anything (Esc, a lost mouse).
    void CancelDrag();

    // The row height and character width the rows are laid out in.
    int LineHeight() const;
    int CharWidth() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CPlayListView* m_view;
    CPlayListView::EDragMode m_dragMode = CPlayListView::kDragNone;
    int m_dragSource = -1;
    bool m_pressed = false;
};
