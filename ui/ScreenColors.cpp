/*
 * Keeps the screen colours in one static table, which the accessors, the settings code and the
 * shared pens all work on. A table value is either a plain colour or a system-colour code, and
 * codes are resolved when a colour is read. InitScreenColors belongs at start-up: it sets the
 * defaults, lays the stored settings over them and then builds the pens and brush. Those are
 * snapshots, so after SetScreenColorValue or LoadScreenColors they show the old colours until
 * RecreateScreenPens is called. The custom colours and FillBlackRect do not touch the table.
 */
#include "ui/ScreenColors.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/DC.h"
#include "platform/ui/Window.h"
#include "settings/RegKey.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// One entry's name string and its two defaults; GetDefaultScreenColor picks between them. The name
// is also the key under which the value is stored.
struct SEntry {
    int nameId;
    uint32_t basic;
    uint32_t high;
};

// Rows must stay in the order of EScreenColor, because the enum value is the index: scDrawing is 5
// and so takes the row with 16658. A row left out would not fail to compile but would leave zeros
// at the end.
const SEntry kEntries[kScreenColorCount] = {
    {16653, kSysWindow, kSysWindow},
    {16654, kSysWindowText, kSysWindowText},
    {16655, RGB(0, 128, 128), RGB(0, 128, 128)},
    {16656, RGB(0, 0, 255), RGB(0, 0, 255)},
    {16657, RGB(255, 0, 255), RGB(255, 0, 255)},
    {16658, RGB(0, 128, 0), RGB(188, 255, 188)},
    {16659, RGB(128, 0, 0), RGB(255, 188, 188)},
    {16660, RGB(0, 0, 0), kSysWindowText},
    {16661, RGB(0, 0, 128), RGB(0, 0, 128)},
    {16662, RGB(0, 128, 0), RGB(0, 128, 0)},
    {16663, RGB(128, 128, 0), RGB(192, 128, 0)},
    {16664, RGB(0, 0, 255), RGB(0, 0, 255)},
    {16665, RGB(255, 0, 255), RGB(255, 0, 255)},
    {16666, RGB(128, 0, 0), RGB(255, 88, 0)},
    {16667, RGB(128, 0, 128), RGB(192, 144, 128)},
    {16834, RGB(255, 0, 0), RGB(255, 0, 0)},
    {16875, RGB(255, 0, 255), RGB(255, 0, 255)},
    {16877, RGB(255, 255, 0), RGB(255, 255, 128)},
    {16878, RGB(0, 128, 128), RGB(0, 187, 187)},
    {17152, RGB(118, 118, 160), RGB(118, 118, 160)},
    {17339, RGB(255, 255, 0), RGB(255, 255, 128)},
    {17340, RGB(255, 0, 0), RGB(255, 0, 128)},
    {17345, RGB(0, 0, 0), RGB(0, 0, 88)},
    {17346, RGB(192, 192, 192), RGB(187, 187, 255)},
    {17349, RGB(0, 255, 0), RGB(0, 255, 0)},
    {17350, RGB(255, 0, 0), RGB(255, 0, 0)},
};

// The older palette "Color Assignments" indexes: 16 fixed colours, then the six codes.
const uint32_t kLegacyPalette[22] = {
    RGB(0, 0, 0), RGB(0, 0, 128), RGB(0, 128, 0), RGB(0, 128, 128), RGB(128, 0, 0), RGB(128, 0, 128),
    RGB(128, 128, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(0, 0, 255), RGB(0, 255, 0), RGB(0, 255, 255),
    RGB(255, 0, 0), RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
    kSysWindow, kSysWindowText, kSysButtonFace, kSysButtonText, kSysButtonHighlight, kSysButtonShadow,
};

// Indexed by a code's top four bits: 0x30000000 >> 28 is 3, the button face. Slot 0 is a filler,
// as codes start at 1.
const int kSysIndexOfCode[7] = {0, COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT,
                                COLOR_BTNSHADOW};

// The constructor fills in the default colours, so reading a colour works even before
// InitScreenColors; the pens and brush stay Qt defaults until RecreateScreenPens.
struct STable {
    uint32_t values[kScreenColorCount];
    QPen rules, majorRules, events;
    QBrush background;
    bool save = true;
    STable()
    {
        for (int i = 0; i < kScreenColorCount; ++i)
            values[i] = GetDefaultScreenColor(i);
    }
};

// Built on the first call. The constructor runs inside that initialisation, so nothing it calls,
// GetDefaultScreenColor included, may call Table().
STable& Table()
{
    static STable table;
    return table;
}

std::string NameOf(int index)
{
    const char* name = GetResString(GetResourceModule(), kEntries[index].nameId);
    return name ? name : "";
}

// Zero width and the cosmetic flag keep the line one pixel wide whatever the painter's scale.
QPen CosmeticPen(COLORREF c)
{
    QPen pen(ToQColor(c));
    pen.setWidth(0);
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

// 0x20000000 is a code; 0x20000001 is not because of its low bits, 0x70000000 because 7 is out of
// range, and black (0) because its top bits are 0.
bool IsSysColorCode(uint32_t value)
{
    const uint32_t top = value >> 28;
    return (value & 0x0FFFFFFFu) == 0 && top >= 1 && top <= 6;
}

COLORREF ResolveScreenColor(uint32_t value)
{
    if (IsSysColorCode(value))
        return GetSysColor(kSysIndexOfCode[value >> 28]);
    return value;
}

// The index is not checked in these accessors; callers must keep it from 0 to kScreenColorCount -
// 1.
COLORREF GetScreenColor(int index) { return ResolveScreenColor(Table().values[index]); }
uint32_t GetScreenColorValue(int index) { return Table().values[index]; }
void SetScreenColorValue(int index, uint32_t value) { Table().values[index] = value; }
int GetScreenColorNameId(int index) { return kEntries[index].nameId; }
QString GetScreenColorName(int index) { return QString::fromStdString(NameOf(index)); }

uint32_t GetDefaultScreenColor(int index)
{
    // A display reporting 256 colours gets the basic column, one reporting 65536 the high one.
    return GetDisplayColorCount() < 65535 ? kEntries[index].basic : kEntries[index].high;
}

void LoadScreenColors()
{
    STable& t = Table();
    {
        CRegKey legacy("Color Assignments");
        if (legacy.IsOpen())
            for (int i = 0; i < kScreenColorCount; ++i) {
                // The fallback 0xFFFFFFFF fails the test below, so an entry without a legacy value
                // keeps what it had.
                const uint32_t index = legacy.GetDword(NameOf(i).c_str(), 0xFFFFFFFFu);
                if (index < 22)
                    t.values[i] = kLegacyPalette[index];
            }
    }
    // Read last so that it wins. The current value is the fallback: a legacy index 3 gives RGB(0,
    // 128, 128) unless "Colors" holds its own value for that name.
    CRegKey colors("Colors");
    if (colors.IsOpen())
        for (int i = 0; i < kScreenColorCount; ++i)
            t.values[i] = colors.GetDword(NameOf(i).c_str(), t.values[i]);
}

// Stores the raw values, so a system-colour entry is saved as its code and goes on following the
// palette. The save flag is not consulted here; that is up to the caller.
void SaveScreenColors()
{
    CRegKey colors("Colors", CRegKeyBase::modeCreate);
    for (int i = 0; i < kScreenColorCount; ++i)
        colors.SetDword(NameOf(i).c_str(), Table().values[i]);
}

void InitScreenColors()
{
    STable& t = Table();
    // Needed because loading replaces only the entries it finds; the others would keep values set
    // earlier in the run.
    for (int i = 0; i < kScreenColorCount; ++i)
        t.values[i] = GetDefaultScreenColor(i);
    LoadScreenColors();
    RecreateScreenPens();
}

void ExitScreenColors()
{
    STable& t = Table();
    t.rules = t.majorRules = t.events = QPen();
    t.background = QBrush();
}

void RecreateScreenPens()
{
    STable& t = Table();
    t.rules = CosmeticPen(GetScreenColor(scRules));
    t.majorRules = CosmeticPen(GetScreenColor(scMajorRules));
    t.events = CosmeticPen(GetScreenColor(scEvents));
    t.background = QBrush(ToQColor(GetScreenColor(scWindowBackground)));
}

QPen GetRulesPen() { return Table().rules; }
QPen GetMajorRulesPen() { return Table().majorRules; }
QPen GetEventsPen() { return Table().events; }
QBrush GetBackgroundBrush() { return Table().background; }

bool GetSaveScreenColors() { return Table().save; }
void SetSaveScreenColors(bool on) { Table().save = on; }

// size is in bytes, not colours.
void LoadCustomColors(COLORREF* colors, int size)
{
    if (!colors || size <= 0)
        return;
    // Cleared first, so each early return and a short read below leave zeros. The local buffer
    // keeps a partial read out of the caller's array.
    std::memset(colors, 0, static_cast<size_t>(size));
    CRegKey key("Colors");
    if (!key.IsOpen() || key.GetBinarySize("Custom Colors") != 64 || size < 64)
        return;
    uint8_t bytes[64];
    if (key.GetBinary("Custom Colors", bytes, 64) == 64)
        std::memcpy(colors, bytes, 64);
}

void SaveCustomColors(const COLORREF* colors, int size)
{
    if (!colors || size != 64)
        return;
    CRegKey key("Colors", CRegKeyBase::modeCreate);
    key.SetBinary("Custom Colors", colors, 64);
}

void FillBlackRect(CDC& dc, int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    // Must follow the swap, which guarantees x1 <= x2: corners at 5 and 5 become 5 to 6.
    if (x1 == x2)
        ++x2;
    if (y1 > y2)
        std::swap(y1, y2);
    if (y1 == y2)
        ++y2;
    QPainter& p = dc.Painter();
    QRectF r(x1, y1, x2 - x1, y2 - y1);
    const QTransform& t = p.worldTransform();
    // Without an inverse the enlarged rectangle could not be mapped back, so such a transform is
    // left alone.
    if (!t.isIdentity() && t.isInvertible()) {
        // Scaled down (a printer's or a preview's mapping): never thinner than a device pixel.
        QRectF device = t.mapRect(r);
        // At a scale of 0.1 a rectangle 1 unit wide covers 0.1 pixel; it is widened to 1 pixel,
        // which maps back to 10 units. The left and top edges stay in place.
        device.setWidth(std::max<qreal>(device.width(), 1));
        device.setHeight(std::max<qreal>(device.height(), 1));
        r = t.inverted().mapRect(device);
    }
    p.fillRect(r, Qt::black);
}
