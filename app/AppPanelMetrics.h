// The panel model's screen measures on this display: the interface fonts (the panel font at
// 8 points, the small font at 6), the primary screen's height, the palette's button colours and
// the warning beep. The application installs it with its other interfaces.
#pragma once

#include "panels/model/PanelMetrics.h"

class CAppPanelMetrics final : public IPanelMetrics {
public:
    int GetAvgCharWidth() override;
    int GetLineHeight() override;
    int GetTextHeight(int font) override;
    int GetTextWidth(int font, const char* text) override;
    int GetScreenHeight() override;
    bool HasManyColors() override;
    uint32_t GetButtonHighlight() override;
    uint32_t GetButtonFace() override;
    uint32_t GetButtonText() override;
    uint32_t GetButtonShadow() override;
    void Beep() override;
};
