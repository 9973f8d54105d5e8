// The KSP event kinds and the event field variables a forEachEvent body sees: the kind numbers
// both ways, their names, and the binding and write-back of one event's fields.
#pragma once

#include <cstdint>

class CEvent;
class CKspSymbolTable;
class CStream;

// The KSP kind of a song event type; a type without one passes unchanged.
int KspEventTypeToKind(int type);
// The song event type of a KSP kind; a kind without one passes unchanged.
int KspKindToEventType(int kind);
// Whether the KSP kind names a song event type.
bool KspIsEventKind(int kind);
// "NOTE" ... "NRPN"; "Unknown!" for any other number.
const char* KspEventKindName(int kind);

// Assigns the event's fields to their variables; variables the event does not bind keep their
// values, and a field variable removed with undef is left alone.
void KspEventToVars(const CEvent& event, CKspSymbolTable& table);
// Writes every field variable back into the event, which lies in clip (for the times it can
// hold). Error 14 with the variable's name for a value out of its field's range, for a kind that
// names no event type and for a time the clip cannot hold; a removed variable is not written.
void KspVarsToEvent(CEvent& event, CStream* clip, CKspSymbolTable& table);

// Whether the clip can hold an event at the absolute time without moving it.
bool KspClipCanHoldTime(const CStream* clip, int64_t time);
