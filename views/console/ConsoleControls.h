// The console's controls: each a value window of ui/ (fader, knob, pan fader, horizontal slider,
// gradient button) joined with the console's common part (CConsoleControl). The window holds and
// draws the value; setting it through the common part asks the window to tell the strip.
#pragma once

#include "console/ConsoleControl.h"
#include "ui/Fader2.h"
#include "ui/GradientButton.h"
#include "ui/Knob2.h"
#include "ui/PanFader2.h"
#include "ui/VertFader.h"

class CConsoleFader : public CMFC_Fader2, public CConsoleControl {
public:
    using CConsoleControl::GetValue;
    using CConsoleControl::SetValue;
    using CConsoleControl::SetRange;
    void GetRange(float* low, float* high) const override;
    void SetDefaultValue(float value) override { CMFC_Fader2::SetDefaultValue(value); }
    float GetDefaultValue() const override { return CMFC_Fader2::GetDefaultValue(); }
    void SetColor(uint32_t color) override { CMFC_Fader::SetColor(color); }
    void SetRecordArmed(bool armed) override;

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return CValueRange::GetValue(); }
    void SetControlRange(float low, float high) override;
};

class CConsoleKnob : public CMFC_Knob2, public CConsoleControl {
public:
    using CConsoleControl::GetValue;
    using CConsoleControl::SetValue;
    using CConsoleControl::SetRange;
    void GetRange(float* low, float* high) const override;
    void SetDefaultValue(float value) override { CMFC_Knob2::SetDefaultValue(value); }
    float GetDefaultValue() const override { return CMFC_Knob2::GetDefaultValue(); }
    void SetRecordArmed(bool armed) override;

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return CMFC_Knob2::GetValue(); }
    void SetControlRange(float low, float high) override;
};

// The pan slider and, below, the horizontal slider share their window's value model.
class CConsolePanFader : public CMFC_PanFader2, public CConsoleControl {
public:
    using CConsoleControl::GetValue;
    using CConsoleControl::SetValue;
    using CConsoleControl::SetRange;
    void GetRange(float* low, float* high) const override;
    void SetDefaultValue(float value) override { CMFC_PanFader2::SetDefaultValue(value); }
    float GetDefaultValue() const override { return CMFC_PanFader2::GetDefaultValue(); }
    void SetColor(uint32_t color) override { CMFC_PanFader::SetColor(color); }
    void SetRecordArmed(bool armed) override;

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return CValueRange::GetValue(); }
    void SetControlRange(float low, float high) override;
};

class CConsoleVertFader : public CMFC_VertFader, public CConsoleControl {
public:
    using CConsoleControl::GetValue;
    using CConsoleControl::SetValue;
    using CConsoleControl::SetRange;
    void GetRange(float* low, float* high) const override;
    void SetDefaultValue(float value) override { CMFC_PanFader2::SetDefaultValue(value); }
    float GetDefaultValue() const override { return CMFC_PanFader2::GetDefaultValue(); }
    void SetColor(uint32_t color) override { CMFC_PanFader::SetColor(color); }
    void SetRecordArmed(bool armed) override;

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return CValueRange::GetValue(); }
    void SetControlRange(float low, float high) override;
};

// A push-like check button: its value is the check, 0 or 1; it records nothing and takes only the
// two note kinds of remote message.
class CConsoleButton : public CGradientButton, public CConsoleControl {
public:
    CConsoleButton() : CGradientButton(2) {}
    using CConsoleControl::GetValue;
    using CConsoleControl::SetValue;
    using CConsoleControl::SetRange;
    void SetRecordArmed(bool) override {}
    bool IsRecordArmed() const override { return false; }
    void SetRange(float low, float high) override;
    void SetRemoteValues(float low, float high) override;
    int GetRemoteTypes() const override { return remoteBitNoteOn | remoteBitNoteOnOff; }

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return static_cast<float>(GetCheck()); }
    void SetControlRange(float, float) override {}
};
