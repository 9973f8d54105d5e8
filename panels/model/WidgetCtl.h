// The model half of a widget's control: where the widget sits (its five rectangles), its display
// range, colours, fonts, label, bitmap identities and flags, and the control's part of the
// widget record. Drawing and the mouse belong to the window side, which fills the slots below.
#pragma once

#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelRect.h"
#include "panels/model/SharedBitmap.h"

#include <cstdint>
#include <string>

class CPanelDC;
class CWidget;
class CWidgetCtlFactory;
class IPanelWindow;
struct SWidgetRecord;

// The mouse-key flags the controls' mouse slots receive.
enum EPanelMouseKeys : unsigned { kMkLButton = 1, kMkShift = 4, kMkControl = 8 };

// The widget types; the number selects the factory.
enum EWidgetType : int32_t {
    kWidgetCluster = 0,
    kWidgetButton = 1,
    kWidgetKnob = 2,
    kWidgetSlider = 3,
    kWidgetLed = 4,
    kWidgetMeter = 5,
    kWidgetText = 6,
    kWidgetImage = 7,
};

class CWidgetCtl {
public:
    explicit CWidgetCtl(CWidget* widget);
    virtual ~CWidgetCtl() = default;
    CWidgetCtl(const CWidgetCtl&) = delete;
    CWidgetCtl& operator=(const CWidgetCtl&) = delete;

    virtual int GetType() const = 0;
    virtual int GetDefaultMin() const { return 0; }
    virtual int GetDefaultMax() const { return 127; }
    virtual int IsAvailable() const { return 1; }
    // A control of the same kind for the widget with every setting of this one; null without
    // a widget or memory.
    virtual CWidgetCtl* Clone(CWidget* widget) const;
    virtual CWidgetCtlFactory* GetFactory() const = 0;
    // Lays out the five rectangles.
    virtual void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);

    // Drawing and the use-mode mouse: the window side's kinds fill these in (panels/ui); the
    // model's own kinds draw nothing and ignore the mouse. Coordinates are panel coordinates.
    // The full sequence: frame and background, body, value, label, the hatch of an inactive one;
    // nothing when a clip rectangle (panel coordinates) is given and the frame misses it.
    virtual void Draw(CPanelDC& /*dc*/, const SPanelRect* /*clip*/) {}
    virtual void DrawBody(CPanelDC& /*dc*/) {}
    virtual void DrawValue(CPanelDC& /*dc*/) {}
    virtual void DrawLabel(CPanelDC& /*dc*/) {}
    // What shows behind the control in rect: the innermost enclosing cluster's wallpaper or colour.
    virtual void DrawBackground(CPanelDC& /*dc*/, const SPanelRect& /*rect*/) {}
    // An inverted three-pixel border; drawing it twice restores the picture.
    virtual void DrawSelectionFrame(CPanelDC& /*dc*/, int32_t /*dx*/, int32_t /*dy*/, int32_t /*dw*/, int32_t /*dh*/) {}
    // The outline shown while the widget is dragged, inverted (twice restores).
    virtual void DrawDragOutline(CPanelDC& /*dc*/, int32_t /*dx*/, int32_t /*dy*/, int32_t /*dw*/, int32_t /*dh*/) {}
    // The value changed from old: the value text and the body again.
    virtual void UpdateValue(CPanelDC& /*dc*/, int32_t /*old*/) {}
    virtual void OnLButtonDown(IPanelWindow* /*window*/, bool /*doubleClick*/, int32_t /*x*/, int32_t /*y*/, unsigned /*keys*/) {}
    virtual void OnMouseMove(IPanelWindow* /*window*/, int32_t /*x*/, int32_t /*y*/, unsigned /*keys*/, int /*force*/) {}
    virtual void OnLButtonUp(IPanelWindow* /*window*/, int32_t /*x*/, int32_t /*y*/, unsigned /*keys*/) {}
    virtual void OnCancelMode(IPanelWindow* /*window*/) {}
    // Wider than high (by the drag's size change while a design drag resizes it).
    bool IsHorizontal(int32_t dx = 0, int32_t dy = 0) const { return m_body.Height() + dy < m_body.Width() + dx; }

    CWidget* GetWidget() const { return m_widget; }
    void SetWidget(CWidget* widget) { m_widget = widget; }
    void GetPos(int32_t* x, int32_t* y) const;
    void GetSize(int32_t* width, int32_t* height) const;

    // Label text; null when none.
    void SetText(const char* text);
    const char* GetText() const { return m_hasText ? m_text.c_str() : nullptr; }

    const SPanelRect& GetRect() const { return m_frame; }
    const SPanelRect& GetInnerRect() const { return m_inner; }
    const SPanelRect& GetBodyRect() const { return m_body; }
    const SPanelRect& GetValueRect() const { return m_valueStrip; }
    const SPanelRect& GetLabelRect() const { return m_labelStrip; }
    bool HitTestFrame(int32_t x, int32_t y) const { return m_frame.Contains(x, y); }
    bool HitTestBody(int32_t x, int32_t y) const { return m_body.Contains(x, y); }
    bool HitTestLabel(int32_t x, int32_t y) const { return m_labelStrip.Contains(x, y); }

    // Stores the display range, gives the widget its range and, when the initial value lies
    // within the range, sets the widget to it.
    void SetRange(int32_t minimum, int32_t maximum, int32_t initial, int32_t springLoaded);
    void GetRange(int32_t* minimum, int32_t* maximum, int32_t* initial, int32_t* springLoaded) const;
    int32_t GetMin() const { return m_min; }
    int32_t GetMax() const { return m_max; }
    int32_t GetInitial() const { return m_initial; }
    int32_t GetLow() const { return m_min < m_max ? m_min : m_max; }
    int32_t GetHigh() const { return m_min < m_max ? m_max : m_min; }

    uint32_t GetForeColor() const { return m_foreColor; }
    void SetForeColor(uint32_t c) { m_foreColor = c; }
    uint32_t GetBackColor() const { return m_backColor; }
    void SetBackColor(uint32_t c) { m_backColor = c; }
    uint32_t GetLabelColor() const { return m_labelColor; }
    uint32_t GetValueColor() const { return m_valueColor; }

    // The stored font, or the library's default for the strip.
    int GetLabelFont() const { return m_labelFont != kPanelFontNone ? m_labelFont : kPanelFontSmall; }
    int GetValueFont() const { return m_valueFont != kPanelFontNone ? m_valueFont : kPanelFontValue; }
    int SetLabelFont(int font);
    int SetValueFont(int font);

    // Stores the flag and tells the widget, which passes its shown state on to its children.
    void SetVisible(bool visible);
    bool GetVisible() const { return m_visible; }
    // The visible flag and the widget's inherited shown state.
    bool IsShown() const;
    void SetBorder(bool on) { m_border = on; }
    bool HasBorder() const { return m_border; }
    void SetShowLabel(bool on) { m_showLabel = on; }
    // The flag as set, with or without a label text.
    bool GetShowLabelFlag() const { return m_showLabel; }
    // Only with a label text.
    bool ShowsLabel() const { return m_showLabel && m_hasText && !m_text.empty(); }
    void SetShowValue(bool on) { m_showValue = on; }
    bool ShowsValue() const { return m_showValue; }
    // Selected in design mode: the window paints the handles.
    void SetSelected(bool on) { m_selected = on; }
    bool IsSelected() const { return m_selected; }
    void SetActive(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }
    void SetShadow(bool on) { m_shadow = on; }
    bool HasShadow() const { return m_shadow; }
    void SetKeepSquare(bool on) { m_keepSquare = on; }
    bool KeepsSquare() const { return m_keepSquare; }
    bool IsSpringLoaded() const { return m_springLoaded != 0; }

    // Bitmaps: shared images; the identity (the image object) is null for an empty image. A
    // record names them by key until the panel resolves the keys after a load.
    void SetForeBitmap(const CSharedBitmap& bitmap);
    void SetBackBitmap(const CSharedBitmap& bitmap);
    const CSharedBitmap& GetForeBitmap() const { return m_foreBitmap; }
    const CSharedBitmap& GetBackBitmap() const { return m_backBitmap; }
    const void* GetForeIdentity() const { return m_foreImage; }
    const void* GetBackIdentity() const { return m_backImage; }
    bool HasForeBitmap() const { return m_foreImage != nullptr && !m_foreBitmap.IsEmpty(); }
    bool HasBackBitmap() const { return m_backImage != nullptr && !m_backBitmap.IsEmpty(); }
    // Whether the picture is the kind's built-in one, named in a file by a key with no image
    // behind it: also where this process has no such picture (the tools), so a save names it again.
    bool IsForeBuiltIn() const { return m_foreBuiltIn || (HasForeBitmap() && m_foreBitmap.GetImp()->IsBuiltIn()); }
    bool IsBackBuiltIn() const { return m_backBuiltIn || (HasBackBitmap() && m_backBitmap.GetImp()->IsBuiltIn()); }
    int32_t GetForeBitmapKey() const { return m_foreKey; }
    int32_t GetBackBitmapKey() const { return m_backKey; }
    // The kind's pictures; the empty image for kinds without one.
    virtual const CSharedBitmap& GetDefaultForeBitmap() const { return CSharedBitmap::GetEmptyDefault(); }
    virtual const CSharedBitmap& GetDefaultBackBitmap() const { return CSharedBitmap::GetEmptyDefault(); }
    // After a load: the keys become the images read, or the kind's defaults when missing.
    void ResolveBitmaps();

    void CopyFrom(const CWidgetCtl& other);
    void SaveToRecord(SWidgetRecord& record) const;
    void LoadFromRecord(const SWidgetRecord& record);

protected:
    // Lays out the frame, inner rectangle and both strips of an ordinary control.
    void LayoutStrips(int32_t x, int32_t y, int32_t width, int32_t height);

    CWidget* m_widget = nullptr;
    std::string m_text;
    bool m_hasText = false;
    SPanelRect m_frame, m_inner, m_body, m_valueStrip, m_labelStrip;
    int32_t m_min = 0;
    int32_t m_max = 127;
    int32_t m_initial = 0;
    int32_t m_springLoaded = 0;
    uint32_t m_foreColor;
    uint32_t m_backColor;
    uint32_t m_labelColor;
    uint32_t m_valueColor;
    bool m_keepSquare = false;
    bool m_visible = true;
    bool m_border = false;
    bool m_showLabel = true;
    bool m_showValue = true;
    bool m_active = true;
    bool m_shadow = false;
    bool m_selected = false;
    CSharedBitmap m_foreBitmap;
    CSharedBitmap m_backBitmap;
    const void* m_foreImage = nullptr;
    const void* m_backImage = nullptr;
    int32_t m_foreKey = 0;
    int32_t m_backKey = 0;
    bool m_foreBuiltIn = false;
    bool m_backBuiltIn = false;
    int m_labelFont = kPanelFontNone;
    int m_valueFont = kPanelFontNone;
};
