// The clip lamp: lights when a level reaches the threshold and goes out at the first repaint after
// a hold counted in updates (two each) and repaints (one each) has passed 40.
#pragma once

#include "ui/LEDIndicator.h"

class CPeakIndicator : public CMFC_LEDIndicator {
public:
    explicit CPeakIndicator(float threshold, QWidget* parent = nullptr);

    void Update(float level);
    void Reset() { SetState(0); }
    int GetHoldCount() const { return m_hold; }

    // The hold limit, the same for all peak lamps.
    static constexpr int kHoldLimit = 40;

protected:
    void OnPaint(CDC& dc) override;

private:
    float m_threshold;
    int m_hold = 0;
};
