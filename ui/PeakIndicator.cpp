// Clip lamp.
#include "ui/PeakIndicator.h"

// Update lights the lamp and restarts the hold at or above the threshold; below it, it only
// counts. Switching off is left to OnPaint.
CPeakIndicator::CPeakIndicator(float threshold, QWidget* parent) : CMFC_LEDIndicator(parent), m_threshold(threshold) {}

void CPeakIndicator::Update(float level)
{
    if (level >= m_threshold) {
        SetState(1);
        m_hold = 0;
        return;
    }
    m_hold += 2;
    // With no repaint in between, the 21st quiet update (count 42) is the first to ask for one.
    if (m_hold > kHoldLimit)
        update();
}

void CPeakIndicator::OnPaint(CDC& dc)
{
    if (++m_hold > kHoldLimit) {
        SetState(0);
        m_hold = 0;
    }
    CMFC_LEDIndicator::OnPaint(dc);
}
