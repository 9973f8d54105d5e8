// The value kinds of the panels' edit fields: how a value is shown as text, how typed text is read
// back, which typed characters a field takes, and how + - ] [ step it. Free of windows: the dialog
// framework and the in-place editor sit on top of these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSeq;

enum EFieldKind : int {
    kFieldText = 0,        // text of at most hi - 1 characters
    kFieldInt = 1,         // int in [lo, hi]
    kFieldLong = 2,        // int without range
    kFieldMbt = 3,         // ticks as measure:beat:tick
    kFieldSmpte = 4,       // ticks as SMPTE time
    kFieldPitch = 5,       // note (bit 7: no octave) and spelling byte; lo is the key
    kFieldKeyInt = 6,      // int in [lo, hi] stepping by octaves
    kFieldInt100 = 7,      // int in [lo, hi] stepping by hundreds
    kFieldHex = 8,         // unsigned 16-bit in hexadecimal, in [lo, hi]
    kFieldUnsigned = 9,    // unsigned 16-bit in [lo, hi]
    kFieldHundredths = 10, // int in hundredth parts, in [lo, hi]
    kFieldFraction64 = 11, // 2-bit whole part and 6-bit fraction in 64th parts
    kFieldBeatTicks = 12,  // unsigned 16-bit ticks as beats:ticks
    kFieldTickOffset = 13, // signed tick offset
    kFieldTime = 14,       // 3 or 4 by the time-format flag
    kFieldTrack = 15,      // one track (list)
    kFieldTrackSet = 16,   // a set of tracks (list)
    kFieldCheck = 17,      // check box 0/1
    kFieldRadio = 18,      // radio buttons lo..hi
    kFieldMultiLine = 19,  // text with newlines shown as pilcrows
    kFieldSysx = 20,       // system-exclusive bytes
    kFieldCustom = 21,     // the dialog's own code
    kFieldBank14 = 22,     // 14-bit number as msb:lsb, or -1
    kFieldBank = 23,       // 22 or 1 by the bank-format flag
};

// The library-wide switches of the indirect kinds, and the song the time kinds convert with
// (the panel's song; without one they show and read plain tick numbers).
int SetFieldTimeFormat(int flag);
int GetFieldTimeFormat();
int SetFieldBankFormat(int flag);
int GetFieldBankFormat();
void SetFieldSong(CSeq* song);
CSeq* GetFieldSong();

// 14 becomes 3 or 4, 23 becomes 1 or 22; others stay.
int ResolveFieldKind(int kind);

// Numeric kinds. Format answers false (and writes nothing) for kinds without a text form.
bool FormatFieldValue(int32_t value, int kind, std::string& out, int lo);
bool ParseFieldValue(const char* text, int kind, int32_t* value, int lo, int hi);
// '+', '-', ']', '[' (and for kind 10 ')', '(', '}', '{'); false for text kinds and other
// characters. A step that would leave the kind's bounds leaves the value as it is.
bool StepFieldValue(int ch, int kind, int lo, int hi, int32_t* value);
// Whether a typed character may reach the field.
bool IsFieldChar(int ch, int kind);

// Text kinds 0 and 19: 19 shows each newline as a pilcrow and reads it back; at most hi - 1
// bytes are kept, cut on a whole UTF-8 character.
std::string FormatFieldText(const std::string& text, int kind);
std::string ParseFieldText(const std::string& text, int kind, int hi);

// Kind 20: at most hi bytes, F0 put in front and F7 added when missing. On failure message
// receives the warning to show.
std::string FormatSysxField(const std::vector<uint8_t>& bytes);
bool ParseSysxField(const char* text, int hi, std::vector<uint8_t>& bytes, std::string* message);

extern const char* const kSysxMsgHex;
extern const char* const kSysxMsgDataByte;
extern const char* const kSysxMsgStart;
extern const char* const kSysxMsgOneMessage;
extern const char* const kSysxMsgEnd;
