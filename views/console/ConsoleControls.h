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

// The fader and the sliders share their window's value model (CValueRange): one joining serves all.
template <class TWindow>
class CConsoleValueControl : public TWindow, public CConsoleControl {
public:
    using CConsoleControl::GetValue;
    using CConsoleControl::SetRange;
    using CConsoleControl::SetValue;
    void GetRange(float* low, float* high) const override
    {
        *low = this->GetMin();
        *high = this->GetMax();
    }
    void SetDefaultValue(float value) override { TWindow::SetDefaultValue(value); }
    float GetDefaultValue() const override { return TWindow::GetDefaultValue(); }
    void SetColor(uint32_t color) override { TWindow::SetColor(color); }
    void SetRecordArmed(bool armed) override
    {
        CConsoleControl::SetRecordArmed(armed);
        this->Invalidate();
    }

protected:
    // Forced, so that the strip hears every programmatic set as the value-set notification.
    float SetWindowValue(float value) override
    {
        TWindow::SetValue(value, 1);
        return CValueRange::GetValue();
    }
    float GetWindowValue() const override { return CValueRange::GetValue(); }
    void SetControlRange(float low, float high) override
    {
        this->SetMin(low);
        this->SetMax(high);
        this->SetLowerLimit(low);
        this->SetUpperLimit(high);
        this->Invalidate();
    }
};

class CConsoleFader : public CConsoleValueControl<CMFC_Fader2> {};
class CConsolePanFader : public CConsoleValueControl<CMFC_PanFader2> {};
// The horizontal slider of the MIDI strips' chorus and reverb.
class CConsoleVertFader : public CConsoleValueControl<CMFC_VertFader> {};

// The knob keeps its own accessors over a value model it does not share.
class CConsoleKnob : public CMFC_Knob2, public CConsoleControl {
public:
    using CConsoleControl::GetValue;
    using CConsoleControl::SetRange;
    using CConsoleControl::SetValue;
    void GetRange(float* low, float* high) const override;
    void SetDefaultValue(float value) override { CMFC_Knob2::SetDefaultValue(value); }
    float GetDefaultValue() const override { return CMFC_Knob2::GetDefaultValue(); }
    void SetRecordArmed(bool armed) override;

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return CMFC_Knob2::GetValue(); }
    void SetControlRange(float low, float high) override;
};

// A push-like check button: its value is the check, 0 or 1; it records nothing and takes only the
// two note kinds of remote message.
class CConsoleButton : public CGradientButton, public CConsoleControl {
public:
    CConsoleButton() : CGradientButton(2) {}
    using CConsoleControl::GetValue;
    using CConsoleControl::SetValue;
    void SetRecordArmed(bool) override {}
    bool IsRecordArmed() const override { return false; }
    void SetRange(float low, float high) override;
    void SetRemoteValues(float low, float high) override;
    int GetRemoteTypes() const override { return remoteBitNoteOn | remoteBitNoteOnOff; }
    bool IsButton() const override { return true; }

protected:
    float SetWindowValue(float value) override;
    float GetWindowValue() const override { return static_cast<float>(GetCheck()); }
    void SetControlRange(float, float) override {}
};
