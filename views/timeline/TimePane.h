// A pane of a ruler's time column that keeps its own copy of the column's left time and Now
// line (the clips pane, the note and controller panes); the ruler hands them over after a zoom.
#pragma once

#include <cstdint>

class ITimePane {
public:
    virtual ~ITimePane() = default;
    virtual void SetTimeOrigin(int32_t leftTime, int32_t shownNow) = 0;
};
