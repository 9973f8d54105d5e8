// A drag list box whose items can be dropped onto other such boxes, through a drop handler.
#pragma once

#include <QListWidget>

class CExtDragListBox;

class IExtDragTarget {
public:
    virtual ~IExtDragTarget() = default;
    // The cursor while dragging over the target (screen coordinates).
    virtual Qt::CursorShape OnDragOver(QPoint screenPt, CExtDragListBox* source) = 0;
    virtual void OnDrop(CExtDragListBox* source, CExtDragListBox* target, int index, QPoint screenPt) = 0;
};

class CExtDragListBox : public QListWidget {
public:
    explicit CExtDragListBox(QWidget* parent = nullptr);
    ~CExtDragListBox() override;

    void SetDropHandler(IExtDragTarget* handler) { m_pHandler = handler; }
    IExtDragTarget* GetDropHandler() const { return m_pHandler; }

    // The drag protocol, points in screen coordinates.
    bool BeginDrag(QPoint screenPt);
    Qt::CursorShape Dragging(QPoint screenPt);
    void Dropped(int index, QPoint screenPt);
    // Where a drop inside this box would put the item; -1 outside.
    int InsertionIndex() const { return m_insertAt; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CExtDragListBox* BoxAt(QPoint screenPt) const;

    IExtDragTarget* m_pHandler = nullptr;
    int m_dragIndex = -1;
    int m_insertAt = -1;
};
