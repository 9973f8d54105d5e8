// The label pane left of the controller pane: the values of its scale ("%d " right-aligned) at
// every quarter of the range, the maximum at the top and 0 at the bottom; for the wheel the
// centre reads 0 (-8192 .. 8191). It scrolls with the pane's value scroll bar.
#pragma once

#include "views/base/View.h"
#include "ui/SplitterWnd.h"

class CControllerView;
class CTunemillDoc;
class QPainter;

class CControllerLabelView : public CView, public IScrollPane {
public:
    explicit CControllerLabelView(CTunemillDoc* doc, QWidget* parent = nullptr);

    void SetControllerPane(CControllerView* pane) { m_pane = pane; }
    int GetTopValue() const { return m_top; }
    void SetTopValue(int top);

    void OnDraw(QPainter& p, const QRect& clip);
    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView*, int, intptr_t) override {}
    // IScrollPane: the vertical code in the high byte only.
    bool OnScroll(unsigned code, int pos, bool doScroll) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CControllerView* m_pane = nullptr;
    int m_top = 127;
};
