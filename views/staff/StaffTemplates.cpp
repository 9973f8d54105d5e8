/*
 * Each template is built on first request in a function-local static and returned by reference, so
 * whatever a caller assigns to it is what later callers get.
 */
#include "views/staff/StaffTemplates.h"

CEvent& StaffChordTemplate()
{
    static CEvent e = [] {
        CEvent chord;
        chord.Init(CEvent::Chord, 0);
        chord.SetText("C");
        return chord;
    }();
    return e;
}

CEvent& StaffHairpinTemplate()
{
    static CEvent e = [] {
        CEvent hairpin;
        hairpin.Init(CEvent::Hairpin, 0); // a crescendo of the kind's length
        return hairpin;
    }();
    return e;
}

CEvent& StaffPedalTemplate()
{
    static CEvent e = [] {
        CEvent pedal;
        pedal.Init(CEvent::Control, 0);
        pedal.SetParamNumber(64);
        pedal.SetValue(127);
        return pedal;
    }();
    return e;
}

std::optional<CEvent>& StaffLastPedalEvent()
{
    // Empty until a caller assigns an event, so test it before reading.
    static std::optional<CEvent> e;
    return e;
}
