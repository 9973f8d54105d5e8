// A small bar for a zoom factor or a similar value: a frame filled up to the value on a linear or
// logarithmic scale, optional minus and plus buttons at its ends that step with auto-repeat,
// Shift-click jumps to the limits or the default, keys, a tool tip, and optionally an enlarged
// popup (CZoomedFader) that follows the mouse while the button is held. Every code (ZFN_*) is
// posted; the popup's codes come back through OnCommand.
#pragma once

#include "platform/ui/Wnd.h"
#include "ui/Markings.h"
#include "ui/ValueControl.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class CZoomedFader;

class CZoomFader : public CWnd, public CMarkings, public ICommandTarget {
public:
    // scale 1: logarithmic (the minimum must be positive), else linear. orientation 1: the bar
    // runs horizontally, 0: vertically. crossAxis: the mouse drags across the bar's orientation.
    // step 0: a twentieth of the range. placement of the popup: 0 above, 1 right, 2 below, 3 left,
    // 4 automatic.
    CZoomFader(float minimum, float maximum, float lowerLimit, float upperLimit, float value, float defaultValue,
               int scale, int orientation, const QString& title, const QString& text2, int popupMode,
               COLORREF color2, COLORREF barColor, int bipolar, int thickness, int length, int crossAxis,
               int endButtons, int toolTips, float step, int placement, int focusable, QWidget* parent = nullptr);
    ~CZoomFader() override;

    // Stores the value unchecked; with a window, posts ZFN_CHANGED when notify is nonzero and
    // repaints. 0 when there is no window yet.
    int SetPos(float value, int notify);
    float GetPos() const { return m_value; }
    // a, b: length and thickness of a horizontal bar, thickness and length of a vertical one.
    void SetBarSize(int a, int b, int repaint);
    void SetColor(COLORREF c);
    void SetColor2(COLORREF c);

    // The value's place on the bar, 0 to 1, and its inverse.
    float GetFraction() const;
    float ValueFromFraction(float f) const;

    const QString& GetTitleText() const { return m_title; }
    int GetOrientation() const { return m_orientation; }
    int GetCrossAxis() const { return m_crossAxis; }
    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }
    float GetLowerLimit() const { return m_lower; }
    float GetUpperLimit() const { return m_upper; }
    float GetStep() const { return m_step; }
    COLORREF GetBarColor() const { return m_barColor; }
    COLORREF GetColor2() const { return m_color2; }
    int IsBipolar() const { return m_bipolar; }
    int GetLength() const { return m_length; }
    int GetThickness() const { return m_thickness; }
    // True when the mouse drags vertically (a vertical bar, or a horizontal one dragged across).
    bool IsDragAxisVertical() const;
    bool IsRepeating() const { return m_repeating; }
    CZoomedFader* GetPopup() const { return m_popup.data(); }

    // The tool tip: the title, cut at a character boundary to fit an 80-byte text buffer.
    static QString ToolTipText(const QString& title);
    // The millisecond clock the auto-repeat reads; tests put a manual clock in its place.
    static void SetClock(std::function<uint32_t()> clock);
    // One pass of the auto-repeat (its timer calls it); public so that a test can drive it.
    void Pump();

    // The popup's codes (ZFN_*), which arrive from the popup window.
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool event(QEvent* e) override;
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnRButtonUp(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnTimer(int id) override;

private:
    bool OnLowerButton(QPoint pt) const;
    bool OnUpperButton(QPoint pt) const;
    void StartRepeat(QPoint pt);
    void EndRepeat();
    void LeftRelease();
    void RightRelease();
    void CancelMode();
    void MouseMove(const QPoint* pt);
    void OpenPopup();
    void ClosePopup();
    void DrawButton(CDC& dc, const CRect& r, bool pressed, bool plus);

    float m_min, m_max, m_lower, m_upper;
    float m_default;
    float m_value;
    float m_valueAtPress;
    float m_fractionAtPress = 0.0f;
    int m_scale;
    int m_orientation;
    QString m_title;
    QString m_text2;
    int m_popupMode;
    int m_dragging = 0;
    QPoint m_pressPt;
    int m_crossAxis;
    int m_endButtons;
    int m_upperPressed = 0, m_lowerPressed = 0;
    HPALETTE m_palette = nullptr;
    int m_sizePending = 1;
    QPointer<CZoomedFader> m_popup;
    int m_toolTips;
    float m_step;
    int m_placement;
    COLORREF m_color2;
    COLORREF m_barColor;
    int m_bipolar;
    int m_thickness, m_length;
    int m_margin = 1;
    int m_focusable;

    // Auto-repeat: runs on a timer instead of a modal loop; the buttons and the pointer are the
    // ones this window last saw.
    bool m_repeating = false;
    int m_direction = 0;
    int m_multiplier = 1;
    bool m_firstStep = true;
    uint32_t m_due = 0;
    unsigned m_buttons = 0;
    QPoint m_lastPt;
};
