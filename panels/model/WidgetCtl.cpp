// The control base: defaults, layout of the strips, range, flags and the record part.
#include "panels/model/WidgetCtl.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetFactory.h"
#include "panels/model/WidgetRecord.h"

#include <algorithm>

// Holds a control's settings and derives its rectangles from them. SetRect is the centre: it reads
// the frame, fonts, label text and flags, so copying and loading set those first and call it last.
// Loading from a record leaves bitmap keys behind, which ResolveBitmaps must turn into images
// before the pictures can be used or saved. Visibility and range changes are also passed to the
// owning widget when there is one.
CWidgetCtl::CWidgetCtl(CWidget* widget)
    : m_widget(widget),
      m_foreColor(GetPanelSysColor(kPanelBtnFace)),
      m_backColor(GetPanelSysColor(kPanelBtnFace)),
      m_labelColor(GetPanelSysColor(kPanelBtnText)),
      m_valueColor(GetPanelSysColor(kPanelBtnText))
{
}

void CWidgetCtl::GetPos(int32_t* x, int32_t* y) const
{
    if (x)
        *x = m_frame.left;
    if (y)
        *y = m_frame.top;
}

void CWidgetCtl::GetSize(int32_t* width, int32_t* height) const
{
    if (width)
        *width = m_frame.Width();
    if (height)
        *height = m_frame.Height();
}

void CWidgetCtl::SetText(const char* text)
{
    // The flag keeps "no text" apart from an empty text, for which GetText returns "" and not
    // null. The strips are not laid out again here, so a label that appears or vanishes needs a
    // SetRect.
    m_hasText = text != nullptr;
    m_text = text ? text : "";
}

void CWidgetCtl::LayoutStrips(int32_t x, int32_t y, int32_t w, int32_t h)
{
    m_frame = MakePanelRect(x, y, w, h);
    m_inner = {x + 1, y + 1, x + w - 1, y + h - 1};
    const int32_t L = m_inner.left, T = m_inner.top, R = m_inner.right, B = m_inner.bottom;
    IPanelMetrics& metrics = IPanelMetrics::Get();
    // The value strip hangs from the top and the label strip stands on the bottom, each cut to the
    // inner rectangle. A strip that is not shown keeps zero height at its edge, so the body can
    // still be measured between the two.
    if (ShowsValue())
        m_valueStrip = {L, T, R, std::min(B, T + metrics.GetTextHeight(GetValueFont()))};
    else
        m_valueStrip = {L, T, R, T};
    if (ShowsLabel())
        m_labelStrip = {L, std::max(T, B - metrics.GetTextHeight(GetLabelFont())), R, B};
    else
        m_labelStrip = {L, B, R, B};
}

void CWidgetCtl::SetRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    LayoutStrips(x, y, w, h);
    const int32_t a = m_valueStrip.bottom, b = m_labelStrip.top;
    // In a low control the strips overlap, and ordering the edges keeps the body's height from
    // going negative. At y 0 with height 10 and text 12 high, the value strip ends at 9 and the
    // label strip starts at 1, so the body runs from 1 to 9.
    m_body = {m_inner.left, std::min(a, b), m_inner.right, std::max(a, b)};
    // The longer side is trimmed around the centre, with the odd pixel taken from the right or
    // bottom: a body 30 by 21 loses 4 on the left and 5 on the right.
    if (m_keepSquare) {
        const int32_t bw = m_body.Width(), bh = m_body.Height();
        if (bw > bh) {
            const int32_t d = bw - bh;
            m_body.left += d / 2;
            m_body.right -= d - d / 2;
        } else if (bh > bw) {
            const int32_t d = bh - bw;
            m_body.top += d / 2;
            m_body.bottom -= d - d / 2;
        }
    }
}

void CWidgetCtl::SetRange(int32_t minimum, int32_t maximum, int32_t initial, int32_t springLoaded)
{
    // The minimum may be above the maximum for a reversed scale; GetLow and GetHigh put the two in
    // order and read these fields, so they are stored before the check below.
    m_min = minimum;
    m_max = maximum;
    m_initial = initial;
    m_springLoaded = springLoaded;
    if (m_widget) {
        // The widget gets its limits before its value. An initial value outside the range is still
        // stored here, but the widget then keeps the value it has.
        m_widget->SetMin(minimum);
        m_widget->SetMax(maximum);
        if (initial >= GetLow() && initial <= GetHigh())
            m_widget->SetValue(initial, 1, nullptr, 0);
    }
}

void CWidgetCtl::GetRange(int32_t* minimum, int32_t* maximum, int32_t* initial, int32_t* springLoaded) const
{
    if (minimum)
        *minimum = m_min;
    if (maximum)
        *maximum = m_max;
    if (initial)
        *initial = m_initial;
    if (springLoaded)
        *springLoaded = m_springLoaded;
}

int CWidgetCtl::SetLabelFont(int font)
{
    // Returns the stored font, which may be kPanelFontNone, and not the default that GetLabelFont
    // would give, so passing it back restores the earlier state. The strips change only with the
    // next SetRect.
    const int old = m_labelFont;
    m_labelFont = font;
    return old;
}

int CWidgetCtl::SetValueFont(int font)
{
    const int old = m_valueFont;
    m_valueFont = font;
    return old;
}

void CWidgetCtl::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_widget) {
        // The widget is handed its parent's shown state, not this control's flag; a widget without
        // a parent counts as having a shown one.
        CWidget* parent = m_widget->GetParent();
        m_widget->SetShown(parent ? parent->IsShown() : true);
    }
}

bool CWidgetCtl::IsShown() const
{
    return m_visible && (!m_widget || m_widget->IsShown());
}

void CWidgetCtl::SetForeBitmap(const CSharedBitmap& bitmap)
{
    // A picture set directly replaces a key still waiting to be resolved, so the key and the
    // built-in mark are cleared with it.
    m_foreBitmap = bitmap;
    m_foreImage = bitmap.IsEmpty() ? nullptr : bitmap.GetImp();
    m_foreKey = 0;
    m_foreBuiltIn = false;
    // A slider is laid out again from its present frame, through the virtual SetRect, whenever its
    // fore picture changes.
    if (GetType() == kWidgetSlider)
        SetRect(m_frame.left, m_frame.top, m_frame.Width(), m_frame.Height());
}

void CWidgetCtl::SetBackBitmap(const CSharedBitmap& bitmap)
{
    m_backBitmap = bitmap;
    m_backImage = bitmap.IsEmpty() ? nullptr : bitmap.GetImp();
    m_backKey = 0;
    m_backBuiltIn = false;
}

void CWidgetCtl::ResolveBitmaps()
{
    CSharedBitmap image;
    // Key 0 means there is nothing to resolve. SetForeBitmap clears the key, so a second call
    // leaves the picture alone.
    if (m_foreKey != 0) {
        const bool read = CPanel::ResolveBitmap(m_foreKey, image);
        SetForeBitmap(read ? image : GetDefaultForeBitmap());
        // Must follow SetForeBitmap, which resets the mark. It is set even when the kind's default
        // is empty, so that a save can still name the built-in picture.
        m_foreBuiltIn = !read;
    }
    if (m_backKey != 0) {
        const bool read = CPanel::ResolveBitmap(m_backKey, image);
        SetBackBitmap(read ? image : GetDefaultBackBitmap());
        m_backBuiltIn = !read;
    }
    if (GetType() == kWidgetSlider)
        SetRect(m_frame.left, m_frame.top, m_frame.Width(), m_frame.Height());
}

CWidgetCtl* CWidgetCtl::Clone(CWidget* widget) const
{
    if (!widget)
        return nullptr;
    // The factory makes an object of the same kind bound to the new widget, and CopyFrom then
    // replaces its constructor defaults. A kind without a factory gives null.
    CWidgetCtlFactory* factory = GetFactory();
    CWidgetCtl* copy = factory ? factory->CreateCtl(widget) : nullptr;
    if (copy)
        copy->CopyFrom(*this);
    return copy;
}

// Copies the settings but neither the widget nor the selected state, which stay those of the
// receiving control.
void CWidgetCtl::CopyFrom(const CWidgetCtl& o)
{
    m_frame = o.m_frame;
    m_inner = o.m_inner;
    m_body = o.m_body;
    m_valueStrip = o.m_valueStrip;
    m_labelStrip = o.m_labelStrip;
    m_border = o.m_border;
    m_showLabel = o.m_showLabel;
    m_showValue = o.m_showValue;
    m_active = o.m_active;
    m_shadow = o.m_shadow;
    m_keepSquare = o.m_keepSquare;
    m_min = o.m_min;
    m_max = o.m_max;
    m_initial = o.m_initial;
    m_springLoaded = o.m_springLoaded;
    m_labelFont = o.m_labelFont;
    m_valueFont = o.m_valueFont;
    m_foreColor = o.m_foreColor;
    m_backColor = o.m_backColor;
    m_labelColor = o.m_labelColor;
    m_valueColor = o.m_valueColor;
    // An empty text becomes none.
    SetText(o.m_hasText && !o.m_text.empty() ? o.m_text.c_str() : nullptr);
    // The bitmap fields are copied one by one because SetForeBitmap and SetBackBitmap would drop
    // the pending keys and built-in marks.
    m_foreBitmap = o.m_foreBitmap;
    m_backBitmap = o.m_backBitmap;
    m_foreImage = o.m_foreImage;
    m_backImage = o.m_backImage;
    m_foreKey = o.m_foreKey;
    m_backKey = o.m_backKey;
    m_foreBuiltIn = o.m_foreBuiltIn;
    m_backBuiltIn = o.m_backBuiltIn;
    // Goes through the setter so that the receiving widget takes its shown state from its own
    // parent.
    SetVisible(o.m_visible);
    // Comes last because the layout depends on the text, fonts and flags copied above.
    SetRect(m_frame.left, m_frame.top, m_frame.Width(), m_frame.Height());
}

// Writes the control's part of the record; the label text, fonts, shadow and selected state are
// not among the fields set here.
void CWidgetCtl::SaveToRecord(SWidgetRecord& r) const
{
    r.SetRect(SWidgetRecord::FrameRect, m_frame);
    r.SetRect(SWidgetRecord::InnerRect, m_inner);
    r.SetRect(SWidgetRecord::BodyRect, m_body);
    r.SetRect(SWidgetRecord::ValueRect, m_valueStrip);
    r.SetRect(SWidgetRecord::LabelRect, m_labelStrip);
    r.Set(SWidgetRecord::DisplayFirst, m_min);
    r.Set(SWidgetRecord::DisplaySecond, m_max);
    r.Set(SWidgetRecord::Initial, m_initial);
    r.Set(SWidgetRecord::SpringLoaded, m_springLoaded);
    r.Set(SWidgetRecord::ForeColor, int32_t(m_foreColor));
    r.Set(SWidgetRecord::BackColor, int32_t(m_backColor));
    r.Set(SWidgetRecord::LabelColor, int32_t(m_labelColor));
    r.Set(SWidgetRecord::ValueColor, int32_t(m_valueColor));
    // A built-in picture this process lacks is named by the key of no image, as it was read.
    const CSharedBitmap& none = CSharedBitmap::GetEmptyDefault();
    // The key comes from the image held now, not from m_foreKey, so loaded keys have to be
    // resolved before a save. Without an image or a built-in mark the key is 0, which loads as a
    // control drawn in colour.
    r.Set(SWidgetRecord::ForeKey, HasForeBitmap() ? CPanel::RegisterBitmapForSave(m_foreBitmap)
                                  : m_foreBuiltIn ? CPanel::RegisterBitmapForSave(none) : 0);
    r.Set(SWidgetRecord::BackKey, HasBackBitmap() ? CPanel::RegisterBitmapForSave(m_backBitmap)
                                  : m_backBuiltIn ? CPanel::RegisterBitmapForSave(none) : 0);
    r.Set(SWidgetRecord::KeepSquare, m_keepSquare);
    int32_t flags = SWidgetRecord::FlagsCurrent;
    flags |= m_visible ? SWidgetRecord::FlagVisible : 0;
    flags |= m_showLabel ? SWidgetRecord::FlagShowLabel : 0;
    flags |= m_showValue ? SWidgetRecord::FlagShowValue : 0;
    flags |= m_border ? SWidgetRecord::FlagBorder : 0;
    r.Set(SWidgetRecord::Flags, flags);
    r.Set(SWidgetRecord::Active, m_active);
}

void CWidgetCtl::LoadFromRecord(const SWidgetRecord& r)
{
    m_min = r.Get(SWidgetRecord::DisplayFirst);
    m_max = r.Get(SWidgetRecord::DisplaySecond);
    // The limits are read first because the clamp needs them, and GetLow and GetHigh keep its
    // bounds in order for a reversed range: with 127 to 0, an initial value of 200 becomes 127.
    // Unlike SetRange, this does not touch the widget's range or value.
    m_initial = std::clamp(r.Get(SWidgetRecord::Initial), GetLow(), GetHigh());
    m_springLoaded = r.Get(SWidgetRecord::SpringLoaded);
    m_foreColor = uint32_t(r.Get(SWidgetRecord::ForeColor));
    m_backColor = uint32_t(r.Get(SWidgetRecord::BackColor));
    m_labelColor = uint32_t(r.Get(SWidgetRecord::LabelColor));
    m_valueColor = uint32_t(r.Get(SWidgetRecord::ValueColor));
    // The keys wait for the panel to resolve them into images.
    m_foreKey = r.Get(SWidgetRecord::ForeKey);
    m_backKey = r.Get(SWidgetRecord::BackKey);
    // A key of 0 keeps the constructor's picture without naming it: the control draws in colour.
    if (m_foreKey == 0)
        m_foreImage = nullptr;
    if (m_backKey == 0)
        m_backImage = nullptr;
    // The marks start cleared; ResolveBitmaps sets them once it knows whether a key had an image.
    m_foreBuiltIn = m_backBuiltIn = false;
    m_keepSquare = r.Get(SWidgetRecord::KeepSquare) != 0;
    m_active = r.Get(SWidgetRecord::Active) != 0;
    const int32_t flags = r.Get(SWidgetRecord::Flags);
    bool visible;
    // This bit tells a word of separate flags from an older plain value. An older record holding 1
    // only makes the control visible, and its label, value and border settings stay as they were.
    if (flags & 0x8000) {
        visible = flags & SWidgetRecord::FlagVisible;
        m_showLabel = flags & SWidgetRecord::FlagShowLabel;
        m_showValue = flags & SWidgetRecord::FlagShowValue;
        m_border = flags & SWidgetRecord::FlagBorder;
    } else {
        // Older records: the whole word is the visible flag.
        visible = flags != 0;
    }
    SetVisible(visible);
    m_frame = r.GetRect(SWidgetRecord::FrameRect);
    m_inner = r.GetRect(SWidgetRecord::InnerRect);
    m_body = r.GetRect(SWidgetRecord::BodyRect);
    m_valueStrip = r.GetRect(SWidgetRecord::ValueRect);
    m_labelStrip = r.GetRect(SWidgetRecord::LabelRect);
    // Derives the other rectangles again from the frame, using the flags just loaded and the label
    // text the control already holds, so the text should be set before loading.
    SetRect(m_frame.left, m_frame.top, m_frame.Width(), m_frame.Height());
}
