// The tempo scale beside the graph: a line and a "%3d.%02d" label every 20 pixels down from the
// top tempo, on the graph's zoom. It never takes the focus and ignores the document's hints.
#pragma once

#include "views/base/View.h"

class CTempoView;

class CTempoLabelView : public CView {
public:
    explicit CTempoLabelView(CTunemillDoc* doc, QWidget* parent = nullptr);

    void SetGraph(CTempoView* graph) { m_graph = graph; }
    int GetTopTempo() const { return m_top; }
    void SetTopTempo(int top) { m_top = top; }
    void OnUpdate(CView*, int, intptr_t) override {}

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    CTempoView* m_graph = nullptr;
    int m_top = 25000;
};
