// The small controls a time-based view's frame puts in its splitter's scroll-bar gutters: below
// the second row's vertical bar the lasso button, the vertical zoom buttons and fader; right of the
// second column's horizontal bar (after the snap button, where the view has one) the horizontal
// zoom buttons and fader. They are children of the splitter and report to the frame as commands;
// each view gives its faders' ranges and the order it makes the buttons in.
#pragma once

#include "resources/CommandIds.h"

#include <vector>

class CChkBit;
class COurToolTipCtrl;
class CSplitterWndEx;
class CZoomFader;
class QWidget;

class CTimelineGutter {
public:
    // Notification codes: a zoom button pressed or repeating, a check button toggled at its
    // release, a zoom fader moved.
    static const int kPressed;
    static const int kClicked;
    static const int kControlChanged;
    // The gutter's width and a fader's length along its bar.
    static constexpr int kSize = 18;
    static constexpr int kControlLength = 60;

    // A fader's values from its "Out" end to its "In" end (either way round), where it starts,
    // and its scale (1 logarithmic, 0 linear).
    struct SZoomRange {
        float out;
        float in;
        float initial;
        int scale;
    };
    struct SOptions {
        // The buttons in the order they are made: the zoom buttons and the lasso always, ID_SNAP_TO_GRID
        // where the view has a snap button.
        std::vector<int> buttons;
        SZoomRange vertical;
        SZoomRange horizontal;
        // Whether the faders take the keyboard focus when clicked.
        bool focusable = false;
    };

    explicit CTimelineGutter(SOptions options);
    ~CTimelineGutter();
    CTimelineGutter(const CTimelineGutter&) = delete;
    CTimelineGutter& operator=(const CTimelineGutter&) = delete;

    void Create(CSplitterWndEx* splitter);
    // After every splitter layout: beside the second row's vertical bar and the second column's
    // horizontal bar, or hidden when a bar is too short for them.
    void Layout(CSplitterWndEx* splitter);

    QWidget* GetButton(int id) const;
    CZoomFader* GetVerticalZoom() const { return m_vZoom; }
    CZoomFader* GetHorizontalZoom() const { return m_hZoom; }
    int ControlLength() const;
    void SetVerticalZoomPos(double zoom, bool notify);
    void SetHorizontalZoomPos(int zoom, bool notify);
    double VerticalZoomPos() const;
    double HorizontalZoomPos() const;
    void EnableVerticalZoom(bool canIn, bool canOut);
    void SetSnapCheck(bool on);
    void SetLassoCheck(bool on);
    bool IsLassoChecked() const;
    // The lasso button was double-clicked: lasso mode stays after a band.
    bool IsLassoLocked() const;

private:
    CChkBit* Button(int id) const;

    SOptions m_options;
    COurToolTipCtrl* m_toolTips = nullptr;
    std::vector<CChkBit*> m_buttons;
    CZoomFader* m_hZoom = nullptr;
    CZoomFader* m_vZoom = nullptr;
};
