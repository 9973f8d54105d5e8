// The small controls of the track view frame that sit in its splitter's scroll-bar gutters: the
// horizontal and vertical zoom buttons and zoom controls, the snap and lasso buttons. They are
// children of the splitter and report to the frame as commands.
#pragma once

#include <QString>

class CChkBit;
class COurToolTipCtrl;
class CSplitterWndEx;
class CZoomFader;
class QWidget;

class CTrackViewGutter {
public:
    enum {
        ID_SNAP = 32816, ID_ZOOM_IN_H = 32940, ID_ZOOM_OUT_H = 32941, ID_ZOOM_IN_V = 32942, ID_ZOOM_OUT_V = 32943,
        ID_LASSO = 33119, ID_VZOOM_CONTROL = 33124, ID_HZOOM_CONTROL = 33125,
    };
    // Notification codes: a zoom button pressed or repeating, a zoom control moved.
    static const int kPressed;
    static const int kControlChanged;

    CTrackViewGutter();
    ~CTrackViewGutter();
    CTrackViewGutter(const CTrackViewGutter&) = delete;
    CTrackViewGutter& operator=(const CTrackViewGutter&) = delete;

    // The six buttons, in the order lasso ... of their creation, then the two zoom controls.
    void Create(CSplitterWndEx* splitter);
    // After every splitter layout: beside the track rows' vertical bar and the clips column's
    // horizontal bar, or hidden when a bar is too short for them.
    void Layout(CSplitterWndEx* splitter);

    QWidget* GetButton(int id) const;
    CZoomFader* GetVerticalZoom() const { return m_vZoom; }
    CZoomFader* GetHorizontalZoom() const { return m_hZoom; }
    // The zoom controls' length along their bar.
    int ControlLength() const;
    void SetVerticalZoomPos(int factor, bool notify);
    void SetHorizontalZoomPos(int zoom, bool notify);
    float VerticalZoomPos() const;
    float HorizontalZoomPos() const;
    void EnableVerticalZoom(bool canIn, bool canOut);
    void SetSnapCheck(bool on);

private:
    COurToolTipCtrl* m_toolTips = nullptr;
    CChkBit* m_zoomInH = nullptr;
    CChkBit* m_zoomOutH = nullptr;
    CChkBit* m_zoomInV = nullptr;
    CChkBit* m_zoomOutV = nullptr;
    CChkBit* m_snap = nullptr;
    CChkBit* m_lasso = nullptr;
    CZoomFader* m_hZoom = nullptr;
    CZoomFader* m_vZoom = nullptr;
};
