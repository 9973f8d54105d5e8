// Where the panel's Edit commands put and find panel images. The Qt side installs the system
// clipboard under the panel image's MIME type; without it an in-memory clipboard serves (tools,
// tests).
#pragma once

#include "QRVUtil/Installed.h"

#include <cstdint>
#include <vector>

class CPanelMemoryClipboard;

class IPanelClipboard : public CInstalled<IPanelClipboard, CPanelMemoryClipboard> {
public:
    virtual ~IPanelClipboard() = default;
    virtual bool HasPanelImage() = 0;
    // Replaces the clipboard's content; false when it cannot be opened.
    virtual bool SetPanelImage(const std::vector<uint8_t>& image) = 0;
    virtual bool GetPanelImage(std::vector<uint8_t>& image) = 0;
};

class CPanelMemoryClipboard : public IPanelClipboard {
public:
    bool HasPanelImage() override { return m_has; }
    bool SetPanelImage(const std::vector<uint8_t>& image) override
    {
        m_image = image;
        m_has = true;
        return true;
    }
    bool GetPanelImage(std::vector<uint8_t>& image) override
    {
        image = m_image;
        return m_has;
    }
    void Clear()
    {
        m_image.clear();
        m_has = false;
    }

private:
    std::vector<uint8_t> m_image;
    bool m_has = false;
};
