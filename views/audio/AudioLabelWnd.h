// The audio view's label strip: for every row the track number, the current-row mark and an
// amplitude scale in percent, decibels or sample values (chosen from its context menu and kept
// in the layout record). Its mouse goes to the view, so that tools can pick tracks by label.
#pragma once

#include "resources/CommandIds.h"

#include <QFont>
#include <QWidget>

#include <string>

class CAudioView;

class CAudioLabelWnd : public QWidget {
public:
    enum EUnit { kPercent = 0, kDecibels = 1, kSampleValues = 2 };
    enum { kCmdPercent = ID_LABELS_PERCENT, kCmdDecibels = ID_LABELS_DECIBELS, kCmdSampleValues = ID_LABELS_SAMPLE_VALUES };
    static constexpr int kStrPercent = 61479, kStrDecibels = 61480, kStrSampleValues = 61481;

    CAudioLabelWnd(CAudioView* view, QWidget* parent);

    int GetUnit() const { return m_unit; }
    void SetUnit(int unit);
    void ComputeScaleRange();
    float GetScaleMax() const { return m_max; }
    float GetScaleMin() const { return m_min; }
    const QFont& GetScaleFont() const { return m_font; }
    // The unit commands; false for any other.
    bool OnCommand(int id);
    // The scale's marks of one row h pixels high: n and J, and the text of mark k (1 .. J - 1)
    // above the centre and its mirror below.
    struct SScale {
        int n = 0;
        int J = 0;
    };
    SScale ScaleOf(int h) const;
    std::string MarkText(int k, int J, int h, bool below) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // The right press has opened this window's menu: the request the window system sends after
    // it is taken here, or the view would open its clip menu as a second one.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void ShowUnitMenu(QPoint at);

    CAudioView* m_view;
    int m_unit = kPercent;
    QFont m_font;
    float m_max = -1.0f;
    float m_min = -1.0f;
};
