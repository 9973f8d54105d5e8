// The audio view's scissors: a click splits every clip of its row at the (snapped) click, a band
// dragged over rows splits each of their clips at both ends and selects the pieces between.
#pragma once

#include "views/audio/AudioTool.h"

class CAudioToolScissors final : public CAudioTool {
public:
    explicit CAudioToolScissors(CAudioView* view);

    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnRButtonDown(int x, int y, unsigned flags) override { OnLButtonDown(x, y, flags); }
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void Cancel() override;

private:
    // The position at pane x: snapped, and to the nearest zero crossing of a clip under the point
    // when that snapping is on.
    int64_t PositionAt(int x, int y);

    int64_t m_from = 0, m_to = 0;    // samples
    int64_t m_v0 = 0, m_v1 = 0;      // row units
};
