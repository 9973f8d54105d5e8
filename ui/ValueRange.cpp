// The value model of the value controls.
#include "ui/ValueRange.h"

#include "platform/ui/Wnd.h"
#include "ui/ValueControl.h"

#include <algorithm>

// Holds the value, range and limits for the controls and converts keys and pixel offsets into
// values. The single setters correct a value left outside, while SetRange stores what it gets. A
// value below a new minimum or above a new maximum goes to the middle of the range, not to the
// nearest end: 2 in 0 to 10 becomes 7 after SetMin(4).
void CValueRange::SetMin(float a)
{
    m_min = a;
    if (m_value < m_min)
        m_value = (m_min + m_max) / 2;
}

void CValueRange::SetMax(float a)
{
    // A maximum at or below the minimum becomes the minimum plus 1.
    m_max = a > m_min ? a : m_min + 1;
    if (m_value > m_max)
        m_value = (m_max + m_min) / 2;
}

void CValueRange::SetLowerLimit(float a)
{
    // A limit outside the range or above the upper limit falls back to the minimum.
    if (a > m_max || a < m_min || a > m_upper)
        a = m_min;
    m_lower = a;
    if (m_value < a)
        m_value = a;
}

void CValueRange::SetUpperLimit(float a)
{
    if (a > m_max || a < m_min || a < m_lower)
        a = m_max;
    m_upper = a;
    if (m_value > a)
        m_value = a;
}

void CValueRange::SetRange(float minimum, float maximum, float value, float lowerLimit, float upperLimit)
{
    m_min = minimum;
    m_max = maximum;
    m_value = value;
    m_lower = lowerLimit;
    m_upper = upperLimit;
}

void CValueRange::SetRangeEx(float minimum, float maximum, float value, float lowerLimit, float upperLimit, float,
                             float)
{
    SetRange(minimum, maximum, value, lowerLimit, upperLimit);
}

float CValueRange::ClampToLimits(float v) const
{
    if (v < m_lower)
        return m_lower;
    if (v > m_upper)
        return m_upper;
    return v;
}

float CValueRange::ClampBetweenLimits(float v) const
{
    // std::clamp needs its bounds in order, so reversed limits are sorted first.
    return std::clamp(v, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

float CValueRange::ClampBetweenEnds(float v) const
{
    return std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
}

float CValueRange::ValueAlongTravel(int offset, int travel, bool ignoreLimits) const
{
    float v = m_min;
    // 25 pixels along 100 in a range of 0 to 200 give 50.
    if (travel != 0)
        v = m_min + static_cast<float>(offset) / static_cast<float>(travel) * (m_max - m_min);
    if (!ignoreLimits)
        v = ClampBetweenLimits(v);
    return v;
}

void CValueRange::StepByKey(QWidget* self, const QKeyEvent* e)
{
    if (const auto v = KeyStepValue(VirtualKeyOf(e), m_value, m_min, m_max)) {
        SetValue(*v, 0);
        PostCommandToParent(self, VCN_VALUECHANGED);
    }
    PostCommandToParent(self, VCN_KEYDOWN);
}
