/*
 * Joins the knob and the button windows to the console's common control part; a value set is read
 * back from the window, so the caller gets what the window kept.
 */
#include "views/console/ConsoleControls.h"

namespace {

// Anything not at least 0 (a NaN too) is 0; above 1 is 1.
float ClampToButton(float v)
{
    // Negated because a comparison with NaN is false: v < 0 would let one through.
    if (!(v >= 0))
        return 0;
    return v > 1 ? 1 : v;
}

} // namespace

float CConsoleKnob::SetWindowValue(float value)
{
    CMFC_Knob2::SetValue(value, 1);
    return CMFC_Knob2::GetValue();
}

void CConsoleKnob::SetControlRange(float low, float high)
{
    CMFC_Knob2::SetMin(low);
    CMFC_Knob2::SetMax(high);
    CMFC_Knob2::SetLowerLimit(low);
    CMFC_Knob2::SetUpperLimit(high);
    Invalidate();
}

void CConsoleKnob::GetRange(float* low, float* high) const
{
    *low = CMFC_Knob2::GetMin();
    *high = CMFC_Knob2::GetMax();
}

void CConsoleKnob::SetRecordArmed(bool armed)
{
    CConsoleControl::SetRecordArmed(armed);
    Invalidate();
}

float CConsoleButton::SetWindowValue(float value)
{
    // The cast drops the fraction: 0.99 gives check 0, 1.0 gives 1.
    SetCheck(static_cast<int>(value));
    return static_cast<float>(GetCheck());
}

void CConsoleButton::SetRange(float low, float high)
{
    CConsoleControl::SetRange(ClampToButton(low), ClampToButton(high));
}

void CConsoleButton::SetRemoteValues(float low, float high)
{
    CConsoleControl::SetRemoteValues(ClampToButton(low), ClampToButton(high));
}
