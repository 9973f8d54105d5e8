// The eight kinds of control as the window side draws them and plays them with the mouse. Each
// derives from the model's kind (its defaults and layout) through TDrawnCtl, which adds the base
// drawing sequence every kind shares; InstallPanelDrawing makes their factories the registry's.
#pragma once

#include "panels/model/WidgetControls.h"
#include "panels/ui/PanelDC.h"
#include "panels/ui/PanelPictures.h"

#include <QImage>
#include <QPoint>

class CWidget;

// Registers the drawing factories in place of the model's headless ones (once is enough; panels
// made afterwards get drawing controls).
void InstallPanelDrawing();
// The drawing factory of a type.
CWidgetCtlFactory* GetDrawingFactory(int type);
// The insert command's picture of a drawing factory (16 x 15), made on first use and kept.
QImage GetFactoryToolbarPicture(CWidgetCtlFactory* factory);

// The base behaviours of the drawing slots, for every kind.
void DrawCtlSequence(CWidgetCtl& ctl, CPanelDC& dc, const SPanelRect* clip);
void DrawCtlFrameAndBackground(CWidgetCtl& ctl, CPanelDC& dc);
// The value printed in the value strip (only shown, showing its value and active).
void DrawCtlValueText(CWidgetCtl& ctl, CPanelDC& dc, int32_t value);
void DrawCtlLabel(CWidgetCtl& ctl, CPanelDC& dc);
void DrawCtlParentBackground(CWidgetCtl& ctl, CPanelDC& dc, const SPanelRect& rect);
void DrawCtlInactiveHatch(CWidgetCtl& ctl, CPanelDC& dc);
void DrawCtlSelectionFrame(CWidgetCtl& ctl, CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh);
void UpdateCtlValue(CWidgetCtl& ctl, CPanelDC& dc);
// The frame moved by (dx, dy) and grown by (dw, dh).
SPanelRect MovedFrame(const CWidgetCtl& ctl, int32_t dx, int32_t dy, int32_t dw, int32_t dh);
// A drag outline, from its construction to its end: the painter inverts (a white pen XORed onto
// the picture, so a second drawing erases it) and the control's frame moved by (dx, dy) and grown
// by (dw, dh) is drawn; the painter is restored at the end.
class COutline {
public:
    COutline(CPanelDC& dc, const CWidgetCtl& ctl, int32_t dx, int32_t dy, int32_t dw, int32_t dh);
    ~COutline() { p.restore(); }
    COutline(const COutline&) = delete;
    COutline& operator=(const COutline&) = delete;

    QPainter& p;
    const SPanelRect frame; // moved and grown
    const SPanelRect body;  // the body moved and grown alike
};
int32_t CtlWidgetValue(const CWidgetCtl& ctl);

// What the mouse does to values, the same for every kind. With Shift the widget alone takes
// the value (its own SetValue, which the window redraws); without, its whole group.
void SetValueFromMouse(CWidget& widget, int32_t value, unsigned keys, int force);
// A press while the hover previews: the previewed value is taken (Shift: only when it differs).
void TakePendingValue(CWidget& widget, int32_t pending, unsigned keys);
// The release of a spring-loaded control: back to the initial value.
void ReturnToInitialValue(CWidgetCtl& ctl, unsigned keys);
// The previewed value printed in the value strip at once.
void ShowPendingValue(IPanelWindow* window, CWidgetCtl& ctl, int32_t value);

template <class Kind>
class TDrawnCtl : public Kind {
public:
    using Kind::Kind;
    CWidgetCtlFactory* GetFactory() const override { return GetDrawingFactory(this->GetType()); }
    void Draw(CPanelDC& dc, const SPanelRect* clip) override { DrawCtlSequence(*this, dc, clip); }
    void DrawValue(CPanelDC& dc) override { DrawCtlValueText(*this, dc, CtlWidgetValue(*this)); }
    void DrawLabel(CPanelDC& dc) override { DrawCtlLabel(*this, dc); }
    void DrawBackground(CPanelDC& dc, const SPanelRect& rect) override { DrawCtlParentBackground(*this, dc, rect); }
    void DrawSelectionFrame(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override
    {
        DrawCtlSelectionFrame(*this, dc, dx, dy, dw, dh);
    }
    void UpdateValue(CPanelDC& dc, int32_t /*old*/) override { UpdateCtlValue(*this, dc); }
};

// Shadow, border and background (the wallpaper, the parent's or the colour) and the top label.
class CDrawnCluster : public TDrawnCtl<CWClusterCtl> {
public:
    explicit CDrawnCluster(CWidget* widget);
    const CSharedBitmap& GetDefaultBackBitmap() const override;
    void Draw(CPanelDC& dc, const SPanelRect* clip) override;
    void DrawBody(CPanelDC& dc) override { Draw(dc, nullptr); }
    void DrawBackground(CPanelDC& dc, const SPanelRect& rect) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    void UpdateValue(CPanelDC& /*dc*/, int32_t /*old*/) override {}
};

class CDrawnSlider : public TDrawnCtl<CWSlider> {
public:
    explicit CDrawnSlider(CWidget* widget);
    static constexpr int32_t kNoCursor = INT32_MIN;

    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    const CSharedBitmap& GetDefaultForeBitmap() const override;
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    void UpdateValue(CPanelDC& dc, int32_t old) override;
    void OnLButtonDown(IPanelWindow* window, bool doubleClick, int32_t x, int32_t y, unsigned keys) override;
    void OnMouseMove(IPanelWindow* window, int32_t x, int32_t y, unsigned keys, int force) override;
    void OnLButtonUp(IPanelWindow* window, int32_t x, int32_t y, unsigned keys) override;
    void OnCancelMode(IPanelWindow* window) override;

    int32_t ValueToPixel(int32_t value) const;
    int32_t PixelToValue(int32_t pixel) const;
    // The rectangle the thumb at the value covers; empty when there is no thumb to draw.
    SPanelRect GetThumbRect(int32_t value) const;
    const SPanelRect& GetRailRect() const { return m_rail; }
    int32_t GetThumbThickness() const { return m_thickness; }
    int32_t GetPendingValue() const { return m_pending; }

private:
    void BuildThumb(int32_t width, int32_t height);
    bool UsesForeBitmap(const CPanelDC& dc) const;
    bool UsesForeBitmap() const;
    void DrawRail(CPanelDC& dc);
    void DrawThumb(CPanelDC& dc, int32_t value);
    int32_t ShownValue() const;
    int32_t Axis(int32_t x, int32_t y) const { return IsHorizontal() ? x : y; }
    // The one-pixel rule: true when it took the move (v then holds the stepped value, or the
    // move is to be ignored when ignore is set).
    bool StepOnePixel(int32_t p, int32_t& v, bool& ignore, bool& stayed) const;

    SPanelRect m_rail{};
    int32_t m_thickness = 13;
    int32_t m_lastCursor = kNoCursor;
    int32_t m_pending = 0;
    QImage m_thumb;
};

// A kind whose built-in pictures are its defaults, taken at construction.
template <class Kind, int BackPicture, int ForePicture>
class TPicturedCtl : public TDrawnCtl<Kind> {
public:
    explicit TPicturedCtl(CWidget* widget) : TDrawnCtl<Kind>(widget)
    {
        this->SetBackBitmap(GetDefaultBackBitmap());
        this->SetForeBitmap(GetDefaultForeBitmap());
    }
    const CSharedBitmap& GetDefaultForeBitmap() const override { return GetPanelPicture(ForePicture); }
    const CSharedBitmap& GetDefaultBackBitmap() const override { return GetPanelPicture(BackPicture); }
};

class CDrawnKnob : public TPicturedCtl<CWKnob, kPictureKnobBack, kPictureKnobFore> {
public:
    explicit CDrawnKnob(CWidget* widget) : TPicturedCtl(widget) {}
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    void UpdateValue(CPanelDC& dc, int32_t old) override;
    void OnLButtonDown(IPanelWindow* window, bool doubleClick, int32_t x, int32_t y, unsigned keys) override;
    void OnMouseMove(IPanelWindow* window, int32_t x, int32_t y, unsigned keys, int force) override;
    void OnLButtonUp(IPanelWindow* window, int32_t x, int32_t y, unsigned keys) override;
    void OnCancelMode(IPanelWindow* window) override;

    int32_t PointToValue(int32_t x, int32_t y) const;
    QPoint ValueToPoint(int32_t value, bool showsBitmaps) const;
    QPoint Centre() const;
    // Where the pointer of an inactive knob rests.
    int32_t InactiveValue() const;
    // What erasing the pointer at the value repaints.
    SPanelRect GetPointerBox(int32_t value, bool showsBitmaps) const;
    int32_t GetPendingValue() const { return m_pending; }

private:
    void DrawFace(CPanelDC& dc);
    void DrawPointer(CPanelDC& dc, int32_t value);
    void ErasePointer(CPanelDC& dc, int32_t value);
    int32_t ShownValue() const;
    bool UsesForeBitmap(const CPanelDC& dc) const;

    int32_t m_pending = 0;
};

class CDrawnButton : public TPicturedCtl<CWButton, kPictureButtonBack, kPictureButtonFore> {
public:
    explicit CDrawnButton(CWidget* widget) : TPicturedCtl(widget) {}
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    void OnLButtonDown(IPanelWindow* window, bool doubleClick, int32_t x, int32_t y, unsigned keys) override;
    void OnLButtonUp(IPanelWindow* window, int32_t x, int32_t y, unsigned keys) override;
    bool IsOn() const;
};

class CDrawnLed : public TDrawnCtl<CWLed> {
public:
    explicit CDrawnLed(CWidget* widget) : TDrawnCtl(widget) {}
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    bool IsOn() const;
};

class CDrawnMeter : public TDrawnCtl<CWMeter> {
public:
    explicit CDrawnMeter(CWidget* widget) : TDrawnCtl(widget) {}
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    // The lit part at the widget's value.
    SPanelRect GetLitRect() const;
};

class CDrawnText : public TDrawnCtl<CWText> {
public:
    explicit CDrawnText(CWidget* widget) : TDrawnCtl(widget) {}
    void DrawValue(CPanelDC& /*dc*/) override {}
    void DrawLabel(CPanelDC& /*dc*/) override {}
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    // What the body shows: the label, or the label as the alias's number pattern.
    std::string GetShownText() const;
};

class CDrawnImage : public TDrawnCtl<CWImage> {
public:
    explicit CDrawnImage(CWidget* widget) : TDrawnCtl(widget) {}
    void DrawValue(CPanelDC& /*dc*/) override {}
    void DrawLabel(CPanelDC& /*dc*/) override {}
    void DrawBody(CPanelDC& dc) override;
    void DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
};
