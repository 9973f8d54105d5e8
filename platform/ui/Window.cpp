// Window and drawing helpers.
#include "platform/ui/Window.h"

#include "platform/ui/DisplayColorOverride.h"

#include <atomic>

#include "platform/sys/SysClock.h"
#include "platform/ui/GradientBackgrounds.h"

#include <QApplication>
#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <map>

namespace {

// Gives controls their shared painting and window helpers: recoloured bitmaps, button faces, text,
// frames, gradients, rounding arithmetic and mouse auto-repeat. Colours come from GetSysColor at
// the time of painting, and drawing goes through the caller's CDC. Two pieces of state outlive a
// call: the table of pictures by id, which LoadSysColorBitmap reads, and the display's colour
// count, which can be overridden. Gradients need both the user setting and at least 256 colours;
// otherwise the fill functions paint one solid colour.
bool GradientsOn() { return GetGradientBackgrounds() && HasAtLeast256Colors(); }

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// A function-local static exists from its first use, so a picture can be registered even while
// other static objects are being set up.
std::map<int, QImage>& BitmapTable()
{
    static std::map<int, QImage> table;
    return table;
}

// The 16 colours of the pictures' colour tables.
const QRgb kTable16[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};
enum { kBlack = 0, kLightGrey = 7, kDarkGrey = 8, kRed = 9, kWhite = 15 };

// Pixels store indexes into the colour table, not colours. That lets LoadSysColorBitmap recolour a
// picture by changing the table alone.
QImage NewPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(QList<QRgb>(std::begin(kTable16), std::end(kTable16)));
    img.fill(kLightGrey);
    return img;
}

// A floppy disk: the Save button's picture.
QImage DrawSavePicture()
{
    QImage img = NewPicture(16, 15);
    for (int y = 1; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            img.setPixel(x, y, (x == 2 || x == 13 || y == 1 || y == 13) ? kBlack : kDarkGrey);
    for (int y = 2; y < 7; ++y)
        for (int x = 4; x < 12; ++x)
            img.setPixel(x, y, kWhite);
    for (int y = 9; y < 13; ++y)
        for (int x = 5; x < 11; ++x)
            img.setPixel(x, y, (x == 9) ? kBlack : kLightGrey);
    return img;
}

// A cross: the Delete button's picture.
QImage DrawDeletePicture()
{
    QImage img = NewPicture(16, 15);
    // Each row sets two neighbouring pixels per diagonal, making the strokes two wide: row 2 has x
    // = 3, 4 and 11, 12, and row 11 has 12, 13 and 2, 3.
    for (int i = 0; i < 10; ++i) {
        img.setPixel(3 + i, 2 + i, kRed);
        img.setPixel(4 + i, 2 + i, kRed);
        img.setPixel(12 - i, 2 + i, kRed);
        img.setPixel(11 - i, 2 + i, kRed);
    }
    return img;
}

// The count checks keep a picture that was registered earlier under 331 or 329 from being replaced
// by the built-in one.
void EnsureBuiltInPictures()
{
    auto& t = BitmapTable();
    if (!t.count(331))
        t[331] = DrawSavePicture();
    if (!t.count(329))
        t[329] = DrawDeletePicture();
}

}  // namespace

// Computes a * b / c through 64 bits, so the product cannot overflow, and rounds halves away from
// zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. The magnitudes are divided without sign and the
// sign is put back last. A zero divisor or a result outside 32 bits gives -1, which is also a
// possible true result.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const bool neg = (p < 0) != (c < 0);
    const uint64_t ap = p < 0 ? static_cast<uint64_t>(-p) : static_cast<uint64_t>(p);
    const uint64_t ac = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t q = (ap + ac / 2) / ac;
    if (q > static_cast<uint64_t>(INT32_MAX) + (neg ? 1 : 0))
        return -1;
    return neg ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

namespace {
std::atomic<uint32_t> g_colorCountOverride{0};
}  // namespace

void OverrideDisplayColorCount(uint32_t count)
{
    g_colorCountOverride.store(count);
}

uint32_t GetDisplayColorCount()
{
    // Zero means no override, so storing 0 brings the real count back.
    if (uint32_t forced = g_colorCountOverride.load())
        return forced;
    // The screen is asked once and the answer kept for the life of the process. The clamp to 31
    // keeps the shift within 32 bits, as a depth of 32 would be undefined.
    static const uint32_t count = [] {
        const QScreen* s = QGuiApplication::primaryScreen();
        const int depth = s ? s->depth() : 24;
        return 1u << std::clamp(depth, 0, 31);
    }();
    return count;
}

bool HasAtLeast256Colors()
{
    return GetDisplayColorCount() >= 256;
}

CRect GetWorkArea()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return CRect(0, 0, 1024, 768);
    const QRect avail = s->availableGeometry();
    return CRect(avail.isEmpty() ? s->geometry() : avail);
}

CRect GetWindowRectOf(const QWidget* window)
{
    if (!window)
        return CRect();
    // A top-level window is measured with its title bar and borders. A child has no frame and its
    // position is relative to its parent, so its corner is mapped to the screen.
    if (window->isWindow())
        return CRect(window->frameGeometry());
    const QPoint tl = window->mapToGlobal(QPoint(0, 0));
    return CRect(tl.x(), tl.y(), tl.x() + window->width(), tl.y() + window->height());
}

void CenterWindowInWorkArea(QWidget* window, bool repaint)
{
    if (!window)
        return;
    const CRect wa = GetWorkArea();
    const CRect wr = GetWindowRectOf(window);
    window->move((wa.Width() - wr.Width()) / 2, (wa.Height() - wr.Height()) / 2);
    if (repaint)
        window->repaint();
}

QFont CreateFontFromDC(const CDC& dc)
{
    QFont f = dc.GetFont();
    f.setFamily(f.family().left(32));
    return f;
}

void RegisterBitmapResource(int id, const QImage& image)
{
    BitmapTable()[id] = image;
}

QImage LoadSysColorBitmap(int resourceId, int mode, int sysBlack, int sysDarkGrey, int sysLightGrey, int sysWhite)
{
    EnsureBuiltInPictures();
    const auto it = BitmapTable().find(resourceId);
    if (it == BitmapTable().end() || it->second.isNull())
        return QImage();
    QImage img = it->second;
    // Only an indexed picture has a table to remap; others are returned in their own colours.
    if (img.format() != QImage::Format_Indexed8)
        return img;
    // Mode 0 swaps just these four greys for system colours and leaves the other entries alone. In
    // the other modes the picture is reduced to two colours: light grey becomes sysLightGrey and
    // everything else sysDarkGrey.
    const QRgb keys[4] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
    const int sys[4] = {sysBlack, sysDarkGrey, sysLightGrey, sysWhite};
    QList<QRgb> table = img.colorTable();
    const int n = std::min<int>(16, static_cast<int>(table.size()));
    for (int i = 0; i < n; ++i) {
        // Table entries carry an alpha byte and the keys do not: 0xFF808080 must become 0x808080
        // to match.
        const QRgb entry = table[i] & 0xFFFFFF;
        if (mode == 0) {
            for (int k = 0; k < 4; ++k) {
                if (entry == keys[k]) {
                    // A COLORREF has red in its low byte and a QRgb has blue there, so the value
                    // passes through QColor; a direct copy would swap red and blue.
                    table[i] = ToQColor(GetSysColor(sys[k])).rgb();
                    break;
                }
            }
        } else {
            table[i] = ToQColor(GetSysColor(entry == keys[2] ? sys[2] : sys[1])).rgb();
        }
    }
    img.setColorTable(table);
    return img;
}

void DrawBitmapButton(int bitmapId, const COwnerDrawItem& item)
{
    // Focus changes alter nothing in this drawing, so they are skipped.
    if ((item.itemAction & ODA_FOCUS) || !item.pDC)
        return;
    CDC& dc = *item.pDC;
    const CRect& r = item.rcItem;
    dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
    const QImage bmp = LoadSysColorBitmap(bitmapId, 0, COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE,
                                          COLOR_BTNHIGHLIGHT);
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    if (!bmp.isNull()) {
        const int w = std::min(bmp.width(), r.Width()), h = std::min(bmp.height(), r.Height());
        // Centres the picture: 16 pixels in a button 30 wide start 7 from its left edge. A pressed
        // button moves it by one pixel down and right and swaps the edge colours below, which
        // makes the face look pushed in.
        CRect target(r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, 0, 0);
        target.right = target.left + w;
        target.bottom = target.top + h;
        if (selected)
            target.OffsetRect(1, 1);
        dc.DrawImage(target, bmp);
    }
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (selected)
        dc.Draw3dRect(r, shadow, light);
    else
        dc.Draw3dRect(r, light, shadow);
}

void DrawTextClipped(CDC& dc, const CRect& rect, const QString& text, int length, unsigned flags)
{
    const QString s = length < 0 ? text : text.left(length);
    const QSize ext = dc.GetTextExtent(s);
    // Wrapping is used only when asked for and needed, because the text is too wide or has a line
    // break. This path clears the whole rectangle first, which the single-line path avoids.
    if ((flags & DT_WORDBREAK) && (ext.width() > rect.Width() || s.contains(QLatin1Char('\n')))) {
        dc.FillSolidRect(rect, dc.GetBkColor());
        dc.DrawText(s, rect, (flags & 0xFFFF) | DT_NOCLIP | DT_NOPREFIX);
        return;
    }
    // The box is the part of the rectangle the text covers. Text 40 wide centred in 100 moves from
    // 0..40 to 30..70; text 140 wide has no spare room, so it stays at the left and is cut at 100.
    CRect box(rect.left, rect.top, std::min(rect.right, rect.left + ext.width()),
              std::min(rect.bottom, rect.top + ext.height()));
    const int spareH = rect.Height() - ext.height(), spareW = rect.Width() - ext.width();
    if ((flags & DT_VCENTER) && spareH > 0)
        box.OffsetRect(0, spareH / 2);
    if (flags & DT_CENTER) {
        if (spareW > 0)
            box.OffsetRect(spareW / 2, 0);
    } else if ((flags & DT_RIGHT) && spareW > 0) {
        box.OffsetRect(std::max(0, spareW - 2), 0);
    }
    // The clip must be undone before the fills below, which lie outside the box and would
    // otherwise be cut away.
    QPainter& p = dc.Painter();
    p.save();
    p.setClipRect(box.ToQRect());
    // Opaque mode makes the text paint its own background, as the fills below leave the box out.
    const int oldMode = dc.SetBkMode(OPAQUE);
    dc.TextOut(box.left, box.top, s);
    dc.SetBkMode(oldMode);
    p.restore();
    // The rest of the rectangle around the text box, never under it, so nothing flickers.
    const COLORREF bk = dc.GetBkColor();
    dc.FillSolidRect(CRect(rect.left, rect.top, box.left, rect.bottom + 1), bk);
    dc.FillSolidRect(CRect(box.right, rect.top, rect.right + 1, rect.bottom + 1), bk);
    dc.FillSolidRect(CRect(box.left, rect.top, box.right, box.top), bk);
    dc.FillSolidRect(CRect(box.left, box.bottom, box.right + 1, rect.bottom + 1), bk);
}

namespace {
// The right and bottom edges are exclusive, so the last column and row drawn are right - 1 and
// bottom - 1.
void DrawFrame(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    dc.SelectSolidPen(topLeft);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom - 1);
    dc.SelectSolidPen(bottomRight);
    dc.MoveTo(r.left + 1, r.bottom - 1);
    dc.LineTo(r.right, r.bottom - 1);
    dc.MoveTo(r.right - 1, r.top + 1);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.SelectStockBlackPen();
}
}  // namespace

// Light is taken to fall from the top left, so a dark top-left edge reads as sunken;
// DrawRaisedFrame swaps the two colours.
void DrawSunkenFrame(CDC& dc, const CRect& rect)
{
    DrawFrame(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void DrawRaisedFrame(CDC& dc, const CRect& rect)
{
    DrawFrame(dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// Waits until delayMsec after msgTime while the left button is held, then posts a mouse move to
// the window and returns true. The window's move handler can thus do one step and call this again,
// which repeats the action without the mouse moving. Releasing the button first gives false and
// ends the chain.
bool WaitMouseAutoRepeat(QWidget* window, QWidget* update, int delayMsec, uint32_t msgTime)
{
    const uint32_t due = msgTime + static_cast<uint32_t>(delayMsec);
    if (update)
        update->repaint();
    while (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        // The signed difference stays right when the millisecond counter wraps: with due at 5 and
        // the time at 0xFFFFFFFB it is -10, so not yet due.
        if (static_cast<int32_t>(GetMsecTime() - due) >= 0) {
            if (!window)
                return false;
            const QPointF local = window->mapFromGlobal(QCursor::pos());
            // The event queue takes ownership of a posted event and deletes it after delivery, so
            // it must come from new.
            QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseMove, local, QCursor::pos(),
                                                                Qt::NoButton, Qt::LeftButton,
                                                                QGuiApplication::keyboardModifiers()));
            return true;
        }
        // Yield while waiting, so the release can arrive and other windows keep painting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        SleepMsec(1);
    }
    return false;
}

int GetColorBrightness(COLORREF c)
{
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

COLORREF ScaleColor(COLORREF c, int num, int den)
{
    // Channels are limited one by one, so strong scaling can shift the hue: at 3/2, 200 becomes
    // 255 and 100 becomes 150. A zero den gives black, since MulDiv's -1 is clamped to 0.
    return RGB(Clamp255(MulDiv(GetRValue(c), num, den)), Clamp255(MulDiv(GetGValue(c), num, den)),
               Clamp255(MulDiv(GetBValue(c), num, den)));
}

COLORREF BlendColor(COLORREF from, COLORREF to, int num, int den)
{
    // The signed difference lets a channel rise or fall: at 1/4, 100 towards 200 gives 125 and 200
    // towards 100 gives 175. A ratio above 1 goes past the target and is clamped.
    auto ch = [&](int f, int t) { return Clamp255(f + MulDiv(t - f, num, den)); };
    return RGB(ch(GetRValue(from), GetRValue(to)), ch(GetGValue(from), GetGValue(to)),
               ch(GetBValue(from), GetBValue(to)));
}

namespace {
// Step i of n has from + (to - from) * i / n: the gradient's 0 is at the first line's centre and
// its 1 one line past the last, which is where step n would be.
void FillGradient(CDC& dc, const CRect& r, COLORREF from, COLORREF to, COLORREF fallback, QPointF start,
                  QPointF end)
{
    if (r.IsRectEmpty())
        return;
    // A fallback of -1 stands for no separate colour, and the start colour is used.
    if (!GradientsOn()) {
        dc.FillSolidRect(r, fallback == static_cast<COLORREF>(-1) ? from : fallback);
        return;
    }
    QLinearGradient g(start, end);
    g.setColorAt(0, ToQColor(from));
    g.setColorAt(1, ToQColor(to));
    g.setSpread(QGradient::PadSpread);
    dc.FillRect(r, QBrush(g));
}
}  // namespace

void FillGradientHorizontal(CDC& dc, const CRect& r, COLORREF from, COLORREF to, COLORREF fallback)
{
    const double x0 = r.left + 0.5;
    // With left at 10 and width 4 the gradient runs from 10.5 to 14.5, so the four column centres
    // get 0, 1/4, 1/2 and 3/4 of the way.
    FillGradient(dc, r, from, to, fallback, QPointF(x0, r.top), QPointF(x0 + r.Width(), r.top));
}

void FillGradientVertical(CDC& dc, const CRect& r, COLORREF from, COLORREF to, COLORREF fallback)
{
    const double y0 = r.top + 0.5;
    FillGradient(dc, r, from, to, fallback, QPointF(r.left, y0), QPointF(r.left, y0 + r.Height()));
}

void FillGradientDiagonal(CDC& dc, const CRect& r, COLORREF from, COLORREF to, COLORREF fallback)
{
    // Line k of n = width + height joins the points whose x + y is k: the gradient runs along (1, 1).
    const double half = (r.Width() + r.Height()) / 2.0;
    const QPointF s(r.left + 0.5, r.top + 0.5);
    // A pixel's share is its (dx + dy) / (width + height). In a 6 by 4 rectangle half is 5, and
    // the pixel at offset (3, 2) lies at 5/10, the middle colour.
    FillGradient(dc, r, from, to, fallback, s, s + QPointF(half, half));
}

void FillGradientHorizontalDithered(CDC& dc, const CRect& r, COLORREF from, COLORREF to, COLORREF fallback)
{
    FillGradientHorizontal(dc, r, from, to, fallback);
}

void FillGradientVerticalDithered(CDC& dc, const CRect& r, COLORREF from, COLORREF to, COLORREF fallback)
{
    FillGradientVertical(dc, r, from, to, fallback);
}
