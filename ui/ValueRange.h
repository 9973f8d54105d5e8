// The value model of the knob, the faders and the pan faders: a range, limits inside it that the
// value keeps to, and the value. The controls derive from it and add their own drawing and
// notification (some send, some post).
#pragma once

#include <optional>

class QKeyEvent;
class QWidget;

class CValueRange {
public:
    explicit CValueRange(float value = 0.5f) : m_value(value) {}

    float GetValue() const { return m_value; }
    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }
    float GetLowerLimit() const { return m_lower; }
    float GetUpperLimit() const { return m_upper; }
    // The range setters keep the value and the limits inside the range; none repaints or notifies.
    void SetMin(float a);
    void SetMax(float a);
    void SetLowerLimit(float a);
    void SetUpperLimit(float a);
    // Stores the five values unchecked.
    void SetRange(float minimum, float maximum, float value, float lowerLimit, float upperLimit);
    void SetRangeEx(float minimum, float maximum, float value, float lowerLimit, float upperLimit, float, float);
    // Each control clamps, repaints and notifies in its own way.
    virtual void SetValue(float v, int force) = 0;

protected:
    ~CValueRange() = default;

    // Below the lower limit gives the lower, else above the upper gives the upper (SetValue's rule).
    float ClampToLimits(float v) const;
    // Into the span between the limits, whichever is the larger.
    float ClampBetweenLimits(float v) const;
    // Into the span between minimum and maximum, whichever is the larger.
    float ClampBetweenEnds(float v) const;
    // The value offset pixels along a travel of travel pixels from the minimum's end (the minimum
    // on a travel of none); clamped between the limits unless they are ignored.
    float ValueAlongTravel(int offset, int travel, bool ignoreLimits) const;
    // A step key sets the value and posts VCN_VALUECHANGED; every key posts VCN_KEYDOWN.
    void StepByKey(QWidget* self, const QKeyEvent* e);

    float m_min = 0.0f, m_max = 1.0f, m_lower = 0.0f, m_upper = 1.0f, m_value;
};
