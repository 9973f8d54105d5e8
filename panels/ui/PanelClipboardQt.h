// Panel images on the system clipboard, under a MIME type of our own that stands for the panel
// clipboard format "CF_TunemillPanelcraft". Installed as the panels' clipboard by the program.
#pragma once

#include "panels/model/PanelClipboard.h"

extern const char* const kMimePanelImage; // "CF_TunemillPanelcraft"

class CQtPanelClipboard : public IPanelClipboard {
public:
    bool HasPanelImage() override;
    bool SetPanelImage(const std::vector<uint8_t>& image) override;
    bool GetPanelImage(std::vector<uint8_t>& image) override;
};
