#include "views/console/ConsoleControls.h"

#include <cmath>

namespace {

// Anything not at least 0 (a NaN too) is 0; above 1 is 1.
float ClampToButton(float v)
{
    if (!(v >= 0))
        return 0;
    return v > 1 ? 1 : v;
}

} // namespace

// The faders, knob and sliders: the window clamps, repaints and tells the strip (forced, so that
// the strip hears every programmatic set as the value-set notification).
float CConsoleFader::SetWindowValue(float value)
{
    CMFC_Fader2::SetValue(value, 1);
    return CValueRange::GetValue();
}

void CConsoleFader::SetControlRange(float low, float high)
{
    SetMin(low);
    SetMax(high);
    SetLowerLimit(low);
    SetUpperLimit(high);
    Invalidate();
}

void CConsoleFader::GetRange(float* low, float* high) const
{
    *low = GetMin();
    *high = GetMax();
}

void CConsoleFader::SetRecordArmed(bool armed)
{
    CConsoleControl::SetRecordArmed(armed);
    Invalidate();
}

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

float CConsolePanFader::SetWindowValue(float value)
{
    CMFC_PanFader2::SetValue(value, 1);
    return CValueRange::GetValue();
}

void CConsolePanFader::SetControlRange(float low, float high)
{
    SetMin(low);
    SetMax(high);
    SetLowerLimit(low);
    SetUpperLimit(high);
    Invalidate();
}

void CConsolePanFader::GetRange(float* low, float* high) const
{
    *low = GetMin();
    *high = GetMax();
}

void CConsolePanFader::SetRecordArmed(bool armed)
{
    CConsoleControl::SetRecordArmed(armed);
    Invalidate();
}

float CConsoleVertFader::SetWindowValue(float value)
{
    CMFC_VertFader::SetValue(value, 1);
    return CValueRange::GetValue();
}

void CConsoleVertFader::SetControlRange(float low, float high)
{
    SetMin(low);
    SetMax(high);
    SetLowerLimit(low);
    SetUpperLimit(high);
    Invalidate();
}

void CConsoleVertFader::GetRange(float* low, float* high) const
{
    *low = GetMin();
    *high = GetMax();
}

void CConsoleVertFader::SetRecordArmed(bool armed)
{
    CConsoleControl::SetRecordArmed(armed);
    Invalidate();
}

float CConsoleButton::SetWindowValue(float value)
{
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
