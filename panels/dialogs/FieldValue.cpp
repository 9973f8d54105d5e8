/*
 * Turns panel field values into text and back, and steps them with single characters, by field
 * kind. ResolveFieldKind first maps the two format-dependent kinds to concrete ones through
 * module-wide flags. Musical positions go through the meter and tempo maps of the song given to
 * SetFieldSong; without a song they are read and shown as plain tick counts. FormatFieldValue and
 * ParseFieldValue share their encodings, so a change to one kind's layout has to be made in both
 * and in StepFieldValue. Multi-line texts and SysEx bytes have their own pairs of functions.
 */
#include "panels/dialogs/FieldValue.h"

#include "panels/dialogs/PanelNoteNames.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

const char* const kSysxMsgHex = "You must type a hexadecimal number or letter ('A' through 'F')";
const char* const kSysxMsgDataByte =
    "System Exclusive messages cannot contain data bytes that are greater than 127 (7Fh)";
const char* const kSysxMsgStart = "System Exclusive messages must start with an F0";
const char* const kSysxMsgOneMessage =
    "Each SysxData event can contain only one System Exclusive message (F0 <data bytes> F7)";
const char* const kSysxMsgEnd = "System Exclusive messages must end with an F7";

namespace {
int g_timeFormat = 0;
int g_bankFormat = 0;
// Borrowed, not owned: it has to be reset through SetFieldSong before the song is destroyed.
CSeq* g_song = nullptr;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A leading integer: blanks, an optional sign, at least one digit; stops at the first non-digit.
// False without a digit or beyond 64 bits' reach.
bool LeadingInteger(const char* text, int64_t* out)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (v > (INT64_MAX - 9) / 10)
            return false;
        v = v * 10 + (*p++ - '0');
    }
    *out = negative ? -v : v;
    return true;
}

bool InRange(int64_t v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Clamped steps: an addition that would pass hi gives hi, a subtraction that would reach lo or
// pass it gives lo.
int64_t AddClamped(int64_t v, int64_t d, int64_t lo, int64_t hi)
{
    // Compares before adding. With hi 100, 95 plus 10 gives 100 since 95 > 90; with lo 0, 5 minus
    // 10 gives 0. Only the limit in the direction of the step is checked.
    if (d >= 0)
        return v > hi - d ? hi : v + d;
    return v > lo - d ? v + d : lo;
}

int Timebase()
{
    return g_song && g_song->GetTimebase() > 0 ? g_song->GetTimebase() : 0;
}

CMeterKeyMap* MeterMap()
{
    return g_song ? g_song->GetMeterKeyMap() : nullptr;
}

// Hundredth parts: the integer part times 100 and the fraction after the first '.': one digit
// counts tenths, two hundredths, further digits are cut. The sign applies to the whole.
bool ParseHundredths(const char* text, int64_t* out)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    bool digits = false;
    int64_t whole = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (whole > INT32_MAX)
            return false;
        whole = whole * 10 + (*p++ - '0');
        digits = true;
    }
    int64_t fraction = 0;
    // "-1.5" gives -150, "2.349" gives 234 and ".5" gives 50; a lone "." has no digit and fails.
    if (*p == '.') {
        ++p;
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            fraction = (*p++ - '0') * 10;
            digits = true;
            if (std::isdigit(static_cast<unsigned char>(*p)))
                fraction += *p++ - '0';
        }
    }
    if (!digits)
        return false;
    const int64_t v = whole * 100 + fraction;
    *out = negative ? -v : v;
    return true;
}

// With a meter map this succeeds for any text, whatever ParseMBT makes of it; without one the text
// must start with a tick count.
bool ParseMbtTicks(const char* text, int64_t* out)
{
    if (CMeterKeyMap* map = MeterMap()) {
        *out = map->MBTToTicks(CMeterKeyMap::ParseMBT(text));
        return true;
    }
    return LeadingInteger(text, out);
}

// Kind 22: msb:lsb or msb lsb, else the whole text is the lsb; -1 only where lo allows it.
bool ParseBank14(const char* text, int lo, int64_t* out)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    // Looks past the sign and digits of the first number for a separator. "1:5" gives (1 << 7) | 5
    // = 133, and "5" alone gives 5.
    const char* sep = p;
    bool sign = *sep == '-' || *sep == '+';
    if (sign)
        ++sep;
    while (std::isdigit(static_cast<unsigned char>(*sep)))
        ++sep;
    int64_t m = 0, l = 0;
    if (*sep == ':' || IsBlank(*sep)) {
        if (!LeadingInteger(p, &m))
            return false;
        const char* q = sep + 1;
        while (IsBlank(*q))
            ++q;
        if (!LeadingInteger(q, &l))
            return false;
    } else if (!LeadingInteger(p, &l)) {
        return false;
    }
    if (InRange(m, 0, 127) && InRange(l, 0, 127)) {
        *out = (m << 7) | l;
        return true;
    }
    // With lo -1 the texts "-1", "0:-1", "-1:0" and "-1:-1" all mean -1.
    if (lo == -1 && ((m == 0 && l == -1) || (m == -1 && (l == 0 || l == -1)))) {
        *out = -1;
        return true;
    }
    return false;
}

// out must not be longer than limit, or the subtraction wraps. With limit 2, "a" followed by the
// two bytes C3 A9 starts at n = 2, finds the continuation byte A9 there and backs up to 1, so "a"
// alone is added.
void AppendUtf8Cut(std::string& out, const std::string& add, size_t limit)
{
    size_t n = add.size();
    if (out.size() + n > limit) {
        n = limit - out.size();
        // Never end inside a UTF-8 character.
        while (n > 0 && (static_cast<unsigned char>(add[n]) & 0xC0) == 0x80)
            --n;
    }
    out.append(add, 0, n);
}

const char* const kPilcrow = "\xC2\xB6";
} // namespace

int SetFieldTimeFormat(int flag)
{
    const int old = g_timeFormat;
    g_timeFormat = flag;
    return old;
}

int GetFieldTimeFormat()
{
    return g_timeFormat;
}

int SetFieldBankFormat(int flag)
{
    const int old = g_bankFormat;
    g_bankFormat = flag;
    return old;
}

int GetFieldBankFormat()
{
    return g_bankFormat;
}

void SetFieldSong(CSeq* song)
{
    g_song = song;
}

CSeq* GetFieldSong()
{
    return g_song;
}

// Each switch on a kind below goes through this first, so kFieldTime and kFieldBank need no cases
// of their own.
int ResolveFieldKind(int kind)
{
    if (kind == kFieldTime)
        return g_timeFormat ? kFieldSmpte : kFieldMbt;
    if (kind == kFieldBank)
        return g_bankFormat ? kFieldBank14 : kFieldInt;
    return kind;
}

bool FormatFieldValue(int32_t value, int kind, std::string& out, int lo)
{
    char buf[64];
    out.clear();
    switch (ResolveFieldKind(kind)) {
    case kFieldInt:
    case kFieldLong:
    case kFieldKeyInt:
    case kFieldInt100:
        std::snprintf(buf, sizeof buf, "%d", value);
        break;
    case kFieldMbt:
        if (CMeterKeyMap* map = MeterMap()) {
            out = map->FormatMBT(value, true);
            return true;
        }
        std::snprintf(buf, sizeof buf, "%d", value);
        break;
    case kFieldSmpte:
        if (g_song && g_song->GetTempoMap()) {
            out = g_song->GetTempoMap()->FormatSmpte(value);
            return true;
        }
        std::snprintf(buf, sizeof buf, "%d", value);
        break;
    case kFieldPitch:
        // The low byte is the note and the next byte its spelling, the layout ParseFieldValue
        // builds.
        PanelPitchToName(value & 0xFF, lo, buf, (value >> 8) & 0xFF);
        break;
    case kFieldHex:
        std::snprintf(buf, sizeof buf, "%x", unsigned(uint16_t(value)));
        break;
    case kFieldUnsigned:
        std::snprintf(buf, sizeof buf, "%u", unsigned(uint16_t(value)));
        break;
    case kFieldHundredths: {
        // Widened so that the smallest 32-bit value can be negated. The sign is printed separately
        // because -5 / 100 is 0 and would lose it; -5 comes out as "-0.05".
        const int64_t v = value;
        const int64_t a = v < 0 ? -v : v;
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld", v < 0 ? "-" : "", static_cast<long long>(a / 100),
                      static_cast<long long>(a % 100));
        break;
    }
    case kFieldFraction64:
        // The low six bits count 64ths, printed as rounded hundredths: 96 is 1 and 32/64, (3200 +
        // 32) >> 6 = 50, so "1.50". The largest, 63, gives 98, so the fraction never reaches 100.
        std::snprintf(buf, sizeof buf, "%d.%02d", (value >> 6) & 3, ((value & 63) * 100 + 32) >> 6);
        break;
    case kFieldBeatTicks: {
        const unsigned v = uint16_t(value);
        const int tb = Timebase();
        if (tb && v >= unsigned(tb))
            std::snprintf(buf, sizeof buf, "%u:%03u", v / tb, v % tb);
        else
            std::snprintf(buf, sizeof buf, "%u", v);
        break;
    }
    case kFieldTickOffset: {
        const int tb = Timebase();
        // From one timebase on the value is shown as a position; smaller and negative ones stay
        // signed ticks, such as "+5".
        if (tb && value >= tb && MeterMap()) {
            out = MeterMap()->FormatMBT(value, true);
            return true;
        }
        std::snprintf(buf, sizeof buf, value > 0 ? "+%d" : "%d", value);
        break;
    }
    case kFieldBank14:
        if (value == -1)
            std::snprintf(buf, sizeof buf, "-1");
        else
            std::snprintf(buf, sizeof buf, "%d:%d", value >> 7, value & 127);
        break;
    default:
        return false;
    }
    out = buf;
    return true;
}

// Writes the value only after everything has passed, so a failed parse leaves it alone. The checks
// against lo and hi differ by kind: kFieldLong takes the full 32-bit range, and the position kinds
// do not test them.
bool ParseFieldValue(const char* text, int kind, int32_t* value, int lo, int hi)
{
    if (!text || !value)
        return false;
    int64_t v = 0;
    switch (ResolveFieldKind(kind)) {
    case kFieldInt:
    case kFieldKeyInt:
    case kFieldInt100:
        if (!LeadingInteger(text, &v) || !InRange(v, lo, hi))
            return false;
        break;
    case kFieldLong: {
        if (!LeadingInteger(text, &v) || v < INT32_MIN || v > INT32_MAX)
            return false;
        break;
    }
    case kFieldMbt:
        // lo and hi are step sizes for this kind, not a range; see StepFieldValue.
        if (!ParseMbtTicks(text, &v))
            return false;
        break;
    case kFieldSmpte: {
        int m = 1, b = 1, t = 0;
        // Needs both maps, since the text becomes an MBT position first and ticks after that;
        // otherwise it is read as plain ticks.
        if (g_song && g_song->GetTempoMap() && MeterMap()) {
            if (!g_song->GetTempoMap()->ParseSmpteToMBT(text, m, b, t))
                return false;
            v = MeterMap()->MBTToTicks(m, b, t);
        } else if (!LeadingInteger(text, &v)) {
            return false;
        }
        break;
    }
    case kFieldPitch: {
        int spelling = 0;
        const int pitch = PanelNameToPitch(text, true, lo, &spelling);
        if (pitch < 0)
            return false;
        v = pitch | (spelling << 8);
        break;
    }
    case kFieldHex: {
        const char* p = text;
        while (IsBlank(*p))
            ++p;
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
        while (std::isxdigit(static_cast<unsigned char>(*p))) {
            const int c = std::tolower(static_cast<unsigned char>(*p++));
            v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
            if (v > 0xFFFF)
                return false;
        }
        if (!InRange(v, lo, hi))
            return false;
        break;
    }
    case kFieldUnsigned:
        if (!LeadingInteger(text, &v) || !InRange(v, 0, 0xFFFF) || !InRange(v, lo, hi))
            return false;
        break;
    case kFieldHundredths:
        if (!ParseHundredths(text, &v) || !InRange(v, lo, hi))
            return false;
        break;
    case kFieldFraction64: {
        const char* p = text;
        while (IsBlank(*p))
            ++p;
        int64_t whole = 0;
        if (std::isdigit(static_cast<unsigned char>(*p)))
            whole = *p++ - '0';
        else if (*p != '.')
            return false;
        int64_t hundredths = 0;
        if (*p == '.') {
            // The 0 in front lets "1." pass as a whole number, since ParseHundredths wants at
            // least one digit.
            std::string rest = "0";
            rest += p;
            if (!ParseHundredths(rest.c_str(), &hundredths))
                return false;
        }
        if (whole > 3)
            return false;
        // Inverse of the printing: "1.5" gives 64 | (50 * 64 + 50) / 100 = 64 | 32 = 96. At 99
        // hundredths the fraction is 63 and still fits its six bits.
        v = (whole << 6) | ((hundredths * 64 + 50) / 100);
        if (!InRange(v, lo, hi))
            return false;
        break;
    }
    case kFieldBeatTicks: {
        const int tb = Timebase();
        const char* sep = std::strpbrk(text, ":|. ");
        // "2:10" with a timebase of 120 gives 2 * 120 + 10 = 250. The result has to fit 16 bits;
        // lo and hi are not consulted.
        if (tb && sep) {
            int64_t b = 0, t = 0;
            if (!LeadingInteger(text, &b) || !LeadingInteger(sep + 1, &t) || b < 0 || t < 0)
                return false;
            v = b * tb + t;
        } else if (!LeadingInteger(text, &v)) {
            return false;
        }
        if (!InRange(v, 0, 0xFFFF))
            return false;
        break;
    }
    case kFieldTickOffset:
        // A sign marks a tick offset, the way FormatFieldValue prints small values; unsigned text
        // is a position when there is a meter map.
        if (std::strpbrk(text, "-+") || !MeterMap()) {
            if (!LeadingInteger(text, &v))
                return false;
        } else if (!ParseMbtTicks(text, &v)) {
            return false;
        }
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        break;
    case kFieldBank14:
        if (!ParseBank14(text, lo, &v))
            return false;
        break;
    default:
        return false;
    }
    *value = int32_t(v);
    return true;
}

// Small steps are '+' and '-', large ones ']' and '['. True means the character and kind were
// understood, even when a limit kept the value as it was; false leaves it untouched.
bool StepFieldValue(int ch, int kind, int lo, int hi, int32_t* value)
{
    if (!value)
        return false;
    const int k = ResolveFieldKind(kind);
    const bool plus = ch == '+', minus = ch == '-', up = ch == ']', down = ch == '[';
    // strchr also finds the terminating zero, so ch 0 has to be ruled out separately.
    if (!(plus || minus || up || down) && !(k == kFieldHundredths && std::strchr("(){}", ch) && ch))
        return false;
    int64_t v = *value;
    switch (k) {
    case kFieldInt:
    case kFieldFraction64:
    case kFieldInt100:
    case kFieldBank14:
    case kFieldHex:
    case kFieldUnsigned: {
        // One large step for a bank is 128, one unit of the part above the low seven bits, and for
        // hex 16, one in the second digit.
        int64_t big = 10;
        if (k == kFieldInt100)
            big = 100;
        else if (k == kFieldBank14)
            big = 128;
        else if (k == kFieldHex)
            big = 16;
        int64_t l = lo, h = hi;
        // Value and limits are all read as 16-bit unsigned, so a stored -1 steps as 65535 and a hi
        // of -1 allows everything up to 65535.
        if (k == kFieldHex || k == kFieldUnsigned) {
            v = uint16_t(v);
            l = uint16_t(lo);
            h = uint16_t(hi);
        }
        const int64_t d = plus ? 1 : minus ? -1 : up ? big : -big;
        v = AddClamped(v, d, l, h);
        break;
    }
    case kFieldKeyInt:
        if (plus || minus)
            v = AddClamped(v, plus ? 1 : -1, lo, hi);
        else if (up && v + 12 <= hi)
            v += 12;
        else if (down && v - 12 >= lo)
            v -= 12;
        break;
    case kFieldLong:
        if (plus || minus)
            v += plus ? (v < INT32_MAX ? 1 : 0) : (v > INT32_MIN ? -1 : 0);
        else if (up && v <= int64_t(INT32_MAX) - 10)
            v += 10;
        else if (down && v >= int64_t(INT32_MIN) + 10)
            v -= 10;
        break;
    case kFieldMbt: {
        // lo is the small step, 1 if zero. hi is the large step; if it is zero the brackets go to
        // the next or previous beat start, which needs a meter map.
        const int64_t step = lo ? lo : 1;
        if (plus && v + step != -1)
            v += step;
        else if (minus && v >= step)
            v -= step;
        else if (up)
            v = hi ? v + hi : (MeterMap() ? MeterMap()->NextBeatStart(int(v)) : v);
        else if (down) {
            if (hi && v >= hi)
                v -= hi;
            else if (!hi && MeterMap())
                v = MeterMap()->PrevBeatStart(int(v));
        }
        // A step beyond 32 bits is dropped, since the value is not written on this path.
        if (v > INT32_MAX)
            return true;
        break;
    }
    case kFieldSmpte: {
        CTempoMap* map = g_song ? g_song->GetTempoMap() : nullptr;
        if (!map)
            return true;
        // Stepping is done in frames and converted back, so the result is the tick nearest to a
        // frame even if the old value lay between two.
        int frames = map->TicksToFrames(int(v));
        if (plus)
            v = map->FramesToTicks(frames + 1, CTempoMap::roundNearest);
        else if (minus) {
            if (frames > map->GetSmpteOffset())
                v = map->FramesToTicks(frames - 1, CTempoMap::roundNearest);
        } else {
            int h = 0, m = 0, s = 0, f = 0;
            map->FramesToHMSF(frames, h, m, s, f);
            if (up) {
                frames = map->HMSFToFrames(h, m, s + 1, 0, true);
            } else {
                // Guards the borrow below, which would otherwise take h to -1. From 0:01:00 with
                // 12 frames, '[' gives s = -1, so 59 seconds, and m = 0: the start of 0:00:59.
                if (h == 0 && m == 0 && s == 0)
                    return true;
                if (--s < 0) {
                    s = 59;
                    if (--m < 0) {
                        m = 59;
                        --h;
                    }
                }
                frames = map->HMSFToFrames(h, m, s, 0, true);
            }
            v = map->FramesToTicks(frames, CTempoMap::roundNearest);
        }
        break;
    }
    // 115 is the highest note with room for twelve more below 128. Bit 7 is kept, but the spelling
    // byte is dropped, so a stepped note carries spelling 0.
    case kFieldPitch: {
        int note = int(v & 0x7F);
        if (plus && note < 127)
            ++note;
        else if (minus && note > 0)
            --note;
        else if (up && note <= 115)
            note += 12;
        else if (down && note > 11)
            note -= 12;
        v = (v & 0x80) | note;
        break;
    }
    case kFieldHundredths: {
        int64_t d = 0;
        switch (ch) {
        case '+': d = 100; break;
        case '-': d = -100; break;
        case ']': d = 1000; break;
        case '[': d = -1000; break;
        case ')': d = 10; break;
        case '(': d = -10; break;
        case '}': d = 1; break;
        case '{': d = -1; break;
        default: break;
        }
        v = AddClamped(v, d, lo, hi);
        break;
    }
    case kFieldBeatTicks: {
        v = uint16_t(v);
        // The brackets move a quarter of the timebase, 30 ticks at 120; without a timebase that is
        // 0 and they change nothing. They stop at the 16-bit limits, not at lo and hi.
        const int64_t quarter = Timebase() / 4;
        if (plus || minus)
            v = AddClamped(v, plus ? 1 : -1, uint16_t(lo), uint16_t(hi));
        else if (up)
            v = v + quarter > 0xFFFF ? 0xFFFF : v + quarter;
        else
            v = v > quarter ? v - quarter : 0;
        break;
    }
    case kFieldTickOffset: {
        CMeterKeyMap* map = MeterMap();
        // Single steps stay within plus and minus 0xFFFFFF. ']' moves 10 ticks below MBTToTicks(1,
        // 2, 0) and to beat starts from there on; '[' keeps to 10 ticks up to MBTToTicks(1, 3, 0),
        // so 5 becomes -5 instead of stopping at a beat.
        if (plus && v < 0xFFFFFF)
            ++v;
        else if (minus && v >= -0xFFFFFE)
            --v;
        else if (up)
            v = (!map || v < map->MBTToTicks(1, 2, 0)) ? v + 10 : map->NextBeatStart(int(v));
        else if (down)
            v = (!map || v < map->MBTToTicks(1, 3, 0)) ? v - 10 : map->PrevBeatStart(int(v));
        break;
    }
    default:
        return false;
    }
    *value = int32_t(v);
    return true;
}

bool IsFieldChar(int ch, int kind)
{
    const int c = ch >= 0 && ch < 128 ? std::tolower(ch) : ch;
    const bool digit = c >= '0' && c <= '9';
    switch (ResolveFieldKind(kind)) {
    case kFieldSysx:
        return std::isxdigit(c) || c == ' ' || c == '\t';
    case kFieldInt:
    case kFieldLong:
    case kFieldKeyInt:
        return digit || c == '-' || c == '+';
    case kFieldMbt:
    case kFieldSmpte:
        return digit || (c && std::strchr(": |.", c));
    case kFieldPitch:
        return digit || (c && std::strchr("\"b #xabcdefg?", c));
    case kFieldHex:
        return digit || (c >= 'a' && c <= 'f');
    case kFieldHundredths:
        return digit || c == '-' || c == '+' || c == '.';
    case kFieldTickOffset:
        return digit || (c && std::strchr(": |.-+", c));
    case kFieldUnsigned:
        // An unsigned field never takes a minus sign, though it takes other characters.
        return c != '-';
    default:
        return true;
    }
}

std::string FormatFieldText(const std::string& text, int kind)
{
    if (kind != kFieldMultiLine)
        return text;
    std::string out;
    for (char c : text) {
        // A carriage return is dropped, so a line end of "\r\n" shows as one mark.
        if (c == '\n')
            out += kPilcrow;
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string ParseFieldText(const std::string& text, int kind, int hi)
{
    // hi counts the terminator as well, so hi - 1 bytes of text remain; longer text is cut, not
    // refused.
    const size_t limit = hi > 0 ? size_t(hi - 1) : 0;
    std::string out;
    if (kind != kFieldMultiLine) {
        AppendUtf8Cut(out, text, limit);
        return out;
    }
    for (size_t i = 0; i < text.size() && out.size() < limit;) {
        if (text.compare(i, 2, kPilcrow) == 0) {
            out += '\n';
            i += 2;
            continue;
        }
        // The lead byte tells the character's length, so that a character is copied whole or, at
        // the limit, not at all.
        size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC0)
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (out.size() + n > limit)
            break;
        out.append(text, i, n);
        i += n;
    }
    return out;
}

std::string FormatSysxField(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

// Reads groups of hex digits parted by blanks. Missing ends are filled in: "01 02" becomes F0 01
// 02 F7. On failure bytes keeps its old content and message, if given, gets the reason.
bool ParseSysxField(const char* text, int hi, std::vector<uint8_t>& bytes, std::string* message)
{
    auto fail = [&](const char* m) {
        if (message)
            *message = m;
        return false;
    };
    std::vector<uint8_t> out;
    const size_t limit = hi > 0 ? size_t(hi) : 0;
    const char* p = text ? text : "";
    int f0 = 0, f7 = 0;
    while (*p && out.size() < limit) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p)
            break;
        unsigned value = 0;
        while (*p && !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
            const int c = std::tolower(static_cast<unsigned char>(*p++));
            if (!std::isxdigit(c))
                return fail(kSysxMsgHex);
            // Masking at every digit keeps the last two of a longer group, so "1F0" counts as F0.
            value = (value * 16 + unsigned(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFF;
        }
        // An F0 is put in front of a message typed without one; it is not counted as typed.
        if (out.empty() && value != 0xF0)
            out.push_back(0xF0);
        if (out.size() >= limit)
            break;
        if (value == 0xF0)
            ++f0;
        else if (value == 0xF7)
            ++f7;
        else if (value > 0x7F)
            return fail(kSysxMsgDataByte);
        out.push_back(uint8_t(value));
    }
    // The F7 added here is counted too: "F0 F7 01" ends up with two of them and fails the
    // one-message check below. Without room for it the end check fails instead.
    if (!out.empty() && out.back() != 0xF7 && out.size() < 256 && out.size() < limit)
        out.push_back(0xF7), ++f7;
    if (out.empty()) {
        bytes.clear();
        return true;
    }
    if (out.front() != 0xF0)
        return fail(kSysxMsgStart);
    if (out.back() != 0xF7)
        return fail(kSysxMsgEnd);
    if (f0 > 1 || f7 > 1)
        return fail(kSysxMsgOneMessage);
    bytes = std::move(out);
    return true;
}
