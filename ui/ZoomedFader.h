// The enlarged popup of a zoom bar: a 200-pixel bar with the markings and the title that opens
// where the bar was pressed, confines and follows the mouse, sets the bar's value, and reports
// release (ZFN_RELEASED) and cancel (ZFN_CANCELLED) back to the bar, which then closes it.
#pragma once

#include "platform/ui/Wnd.h"

#include <QFont>
#include <vector>

class CZoomFader;

class CZoomedFader : public CWnd {
public:
    explicit CZoomedFader(CZoomFader* owner);
    ~CZoomedFader() override;

    // Shows the popup with its top left corner at a screen point, pulled inside the screen; it
    // then confines the pointer to itself and takes the mouse and the keyboard.
    void Open(QPoint screenTopLeft);
    // Frees the pointer and the mouse and keyboard.
    void Release();

    bool IsHorizontal() const { return m_horizontal; }
    int GetStart() const { return m_start; }
    int GetTravel() const { return m_travel; }
    int GetBarPos() const { return m_barPos; }
    int GetEndMargin() const { return m_horizontal ? 0 : kEndMargin; }
    const std::vector<int>& GetTickPositions() const { return m_ticks; }

    static constexpr int kLength = 200;
    static constexpr int kEndMargin = 15;

protected:
    void OnPaint(CDC& dc) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;

private:
    void FirstPaint();
    void CancelMode();
    int OwnerId() const;

    CZoomFader* m_owner;
    CRect m_windowRect;
    int m_firstPaint = 1;
    std::vector<int> m_ticks;
    QString m_title;
    QFont m_font;
    int m_fontHeight = 12;
    int m_across = 40;
    int m_barPos = 20;
    int m_labelPos = 27;
    int m_start = 16;
    int m_travel = 168;
    bool m_horizontal = true;
};
