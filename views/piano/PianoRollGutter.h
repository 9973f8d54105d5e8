// The small controls of the piano roll frame in its splitter's scroll-bar gutters: below the note
// row's vertical bar the lasso button, the vertical zoom buttons and fader (12 out to 2 in);
// right of the time column's horizontal bar the horizontal zoom buttons and fader (1 to 100).
// They are children of the splitter and report to the frame as commands.
#pragma once

class CChkBit;
class COurToolTipCtrl;
class CSplitterWndEx;
class CZoomFader;
class QWidget;

class CPianoRollGutter {
public:
    enum {
        ID_ZOOM_IN_H = 32940, ID_ZOOM_OUT_H = 32941, ID_ZOOM_IN_V = 32942, ID_ZOOM_OUT_V = 32943, ID_LASSO = 33119,
        ID_VZOOM_CONTROL = 33124, ID_HZOOM_CONTROL = 33125,
    };
    static const int kPressed;
    static const int kControlChanged;

    CPianoRollGutter();
    ~CPianoRollGutter();
    CPianoRollGutter(const CPianoRollGutter&) = delete;
    CPianoRollGutter& operator=(const CPianoRollGutter&) = delete;

    void Create(CSplitterWndEx* splitter);
    // After every splitter layout: beside the note row's vertical bar (row 1) and the time
    // column's horizontal bar, or hidden when a bar is too short for them.
    void Layout(CSplitterWndEx* splitter);

    QWidget* GetButton(int id) const;
    CZoomFader* GetVerticalZoom() const { return m_vZoom; }
    CZoomFader* GetHorizontalZoom() const { return m_hZoom; }
    void SetVerticalZoomPos(double zoom, bool notify);
    void SetHorizontalZoomPos(int zoom, bool notify);
    double VerticalZoomPos() const;
    double HorizontalZoomPos() const;
    void EnableVerticalZoom(bool canIn, bool canOut);
    void SetLassoCheck(bool on);
    bool IsLassoChecked() const;

private:
    COurToolTipCtrl* m_toolTips = nullptr;
    CChkBit* m_lasso = nullptr;
    CChkBit* m_zoomInH = nullptr;
    CChkBit* m_zoomOutH = nullptr;
    CChkBit* m_zoomInV = nullptr;
    CChkBit* m_zoomOutV = nullptr;
    CZoomFader* m_hZoom = nullptr;
    CZoomFader* m_vZoom = nullptr;
};
