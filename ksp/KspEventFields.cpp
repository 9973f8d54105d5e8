// Event kinds, and the event fields bound to and written back from their variables.
#include "ksp/KspEventFields.h"

#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspSymbolTable.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/StreamImp.h"

#include <algorithm>
#include <cstdint>

namespace {

// Translates between the kind numbers a program uses and the song's event types, and carries one
// event's fields to and from variables. One table serves the look-ups in both directions. Around a
// forEachEvent body, KspEventToVars fills the variables from the event, the body changes them, and
// KspVarsToEvent checks them and writes them back. The symbol table is the only link between the
// two halves, so both must use the same variable names and the same offsets. A bad value raises an
// error naming its variable, while a removed variable is passed over.
struct KindRow {
    int kind;
    int type;
    const char* name;
};

// The scans take the first match, so a kind or a type must not appear twice. From 144 up the kinds
// are MIDI status bytes with the channel bits zero, for example 144 = 0x90 for a note.
constexpr KindRow kKinds[] = {
    {0, CEvent::SysxBank, "SYSX"},        {1, CEvent::Text, "TEXT"},
    {2, CEvent::Lyric, "LYRIC"},          {3, CEvent::Audio, "WAVE"},
    {4, CEvent::MciCmd, "MCI"},           {5, CEvent::Expression, "EXPRESSION"},
    {6, CEvent::Hairpin, "HAIRPIN"},      {7, CEvent::Chord, "CHORD"},
    {8, CEvent::SysxData, "SYSXDATA"},    {9, CEvent::Rpn, "RPN"},
    {10, CEvent::Nrpn, "NRPN"},           {144, CEvent::Note, "NOTE"},
    {160, CEvent::KeyAft, "KEYAFT"},      {176, CEvent::Control, "CONTROL"},
    {192, CEvent::Patch, "PATCH"},        {208, CEvent::ChanAft, "CHANAFT"},
    {224, CEvent::Wheel, "WHEEL"},
};

const KindRow* RowOfKind(int kind)
{
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// A removed variable has to end here, because KspAssign would raise error 5 for the unknown name.
void Bind(CKspSymbolTable& table, const char* name, int32_t value)
{
    KspSymbol* symbol = table.Find(name);
    if (!symbol)
        return;
    // The common case, a numeric variable, without a second look-up.
    KspValue v = KspValue::Long(value);
    // The value takes the variable's own type, so a body that gave the variable another numeric
    // type keeps it. Constants and non-numeric variables fall through to KspAssign, which converts
    // or raises the error.
    if (!symbol->constant && symbol->value.IsNumeric() && KspConvert(v, symbol->value.type)) {
        symbol->value = v;
        return;
    }
    KspAssign(name, KspValue::Long(value), table);
}

// The variable's value as a signed 32-bit number; false when it was removed.
bool Read(CKspSymbolTable& table, const char* name, int32_t& value)
{
    KspSymbol* symbol = table.Find(name);
    if (!symbol)
        return false;
    // The conversion works on a copy, so the variable itself keeps its type.
    KspValue v = symbol->value;
    if (!KspConvert(v, KSP_LONG))
        KspRaise(KSP_ERR_TYPES, name);
    value = v.AsLong();
    return true;
}

// Reads the variable and checks its range; false when it was removed.
bool ReadInRange(CKspSymbolTable& table, const char* name, int32_t low, int32_t high, int32_t& value)
{
    if (!Read(table, name, value))
        return false;
    // Both bounds are allowed values.
    if (value < low || value > high)
        KspRaise(KSP_ERR_RANGE, name);
    return true;
}

}  // namespace

int KspEventTypeToKind(int type)
{
    for (const KindRow& row : kKinds)
        if (row.type == type)
            return row.kind;
    return type;
}

int KspKindToEventType(int kind)
{
    const KindRow* row = RowOfKind(kind);
    return row ? row->type : kind;
}

bool KspIsEventKind(int kind)
{
    return RowOfKind(kind) != nullptr;
}

const char* KspEventKindName(int kind)
{
    const KindRow* row = RowOfKind(kind);
    return row ? row->name : "Unknown!";
}

// An event's absolute time is its stored time plus the clip's start offset, and that sum must stay
// within 0 to MaxTime for every clip sharing the storage. With this clip at 1000, the lowest user
// at 400 and the highest at 1600, times from 600 to MaxTime - 600 pass. Without a clip only the
// plain 0 to MaxTime check applies.
bool KspClipCanHoldTime(const CStream* clip, int64_t time)
{
    if (time < 0 || time > CEvent::MaxTime)
        return false;
    if (!clip)
        return true;
    // Linked clips share the stored times: the highest start bounds how late, the lowest how
    // early the shared storage can place an event.
    const CSet<CStream*>& users = clip->GetImp()->GetUsers();
    int64_t start = clip->GetStartOffset();
    int64_t lowest = start;
    for (int i = 0; i < users.GetCount(); ++i)
        lowest = std::min<int64_t>(lowest, users.GetAt(i)->GetStartOffset());
    int64_t latest = start + CEvent::MaxTime - clip->GetImp()->GetMaxUserOffset();
    return time >= start - lowest && time <= latest;
}

void KspEventToVars(const CEvent& event, CKspSymbolTable& table)
{
    const int type = event.GetType();
    Bind(table, "Event.Time", event.GetTime());
    Bind(table, "Event.Kind", KspEventTypeToKind(type));
    // Events without a channel stop after time and kind. Audio goes on because it has a velocity
    // to bind, though no channel.
    if (!event.HasChannel() && type != CEvent::Audio)
        return;
    if (type != CEvent::Audio)
        Bind(table, "Event.Chan", event.GetChannel());
    switch (type) {
    case CEvent::Audio: Bind(table, "Note.Vel", event.GetAudioVelocity()); break;
    case CEvent::Note:
        Bind(table, "Note.Key", event.GetKey());
        Bind(table, "Note.Vel", event.GetVelocity());
        Bind(table, "Note.Dur", event.GetDuration());
        break;
    case CEvent::KeyAft:
        Bind(table, "KeyAft.Key", event.GetKey());
        Bind(table, "KeyAft.Val", event.GetValue());
        break;
    case CEvent::Control:
        Bind(table, "Control.Num", event.GetParamNumber());
        Bind(table, "Control.Val", event.GetValue());
        break;
    case CEvent::Patch:
        // Only the low seven bits are shown, which keeps the number inside the 0 to 127 that the
        // write-back accepts.
        Bind(table, "Patch.Num", event.GetPatch() & 0x7F);
        Bind(table, "Patch.Bank", event.GetBank());
        break;
    case CEvent::ChanAft: Bind(table, "ChanAft.Val", event.GetValue()); break;
    // Programs see the wheel centred on zero: a stored 8192 reads as 0. The write-back adds the
    // 8192 again.
    case CEvent::Wheel: Bind(table, "Wheel.Val", event.GetWheelValue() - 8192); break;
    default: break;  // RPN and NRPN: time, kind and channel only
    }
}

// Time and kind are written first, then the fields of the resulting type. An error can leave the
// event half changed, so callers should pass a copy and store it only after this returns, as
// OnEvent does.
void KspVarsToEvent(CEvent& event, CStream* clip, CKspSymbolTable& table)
{
    int32_t n;
    if (Read(table, "Event.Time", n)) {
        // Negative times become 0 before the clip check, which can still refuse 0 when a linked
        // clip starts earlier than this one.
        if (n < 0)
            n = 0;
        // The event stores 24 bits within its clip: a later time would silently land elsewhere.
        if (!KspClipCanHoldTime(clip, n))
            KspRaise(KSP_ERR_RANGE, "Event.Time");
        event.SetTime(n);
    }
    if (Read(table, "Event.Kind", n)) {
        // A number that names no event type would enter the song as an invalid event.
        if (!KspIsEventKind(n))
            KspRaise(KSP_ERR_RANGE, "Event.Kind");
        event.ChangeType(KspKindToEventType(n));
    }
    // Read after ChangeType, so the new kind decides which variables count. A note turned into
    // kind 176 takes Control.Num and Control.Val as they stand, whether the body set them or an
    // earlier event left them.
    const int type = event.GetType();
    // The channel is masked and not range-checked: 17 is stored as 1.
    if (event.HasChannel() && Read(table, "Event.Chan", n))
        event.SetChannel(n & 0x0F);
    switch (type) {
    case CEvent::Audio:
        if (ReadInRange(table, "Note.Vel", 0, 127, n))
            event.SetVelocity(n);
        break;
    case CEvent::Note:
        if (ReadInRange(table, "Note.Key", 0, 127, n))
            event.SetKey(n);
        if (ReadInRange(table, "Note.Vel", 0, 127, n))
            event.SetVelocity(n);
        if (Read(table, "Note.Dur", n))
            event.SetDuration(static_cast<uint16_t>(n));
        break;
    case CEvent::KeyAft:
        if (ReadInRange(table, "KeyAft.Key", 0, 127, n))
            event.SetKey(n);
        if (ReadInRange(table, "KeyAft.Val", 0, 127, n))
            event.SetValue(n);
        break;
    case CEvent::Control:
        if (ReadInRange(table, "Control.Num", 0, 127, n))
            event.SetParamNumber(n);
        if (ReadInRange(table, "Control.Val", 0, 127, n))
            event.SetValue(n);
        break;
    case CEvent::Patch:
        if (ReadInRange(table, "Patch.Num", 0, 127, n))
            event.SetPatch(n);
        // -1 is allowed besides the 14-bit bank numbers; KspInsert stores it when no bank is
        // given.
        if (ReadInRange(table, "Patch.Bank", -1, 16383, n))
            event.SetBank(n);
        break;
    case CEvent::ChanAft:
        if (ReadInRange(table, "ChanAft.Val", 0, 127, n))
            event.SetValue(n);
        break;
    case CEvent::Wheel:
        if (ReadInRange(table, "Wheel.Val", -8192, 8191, n))
            event.SetWheelValue(n + 8192);
        break;
    default: break;
    }
}
