// A panel with drawing controls shown in the test host: widgets are added by type and placed
// as the designer places them (label first, then the rectangle), and pixels are probed in panel
// coordinates.
#pragma once

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelPictures.h"
#include "support/MouseInput.h"
#include "support/PanelTestHost.h"

#include <gtest/gtest.h>

#include <memory>

class PanelDrawing : public ::testing::Test {
protected:
    PanelDrawing() : panel(std::make_unique<CPanel>(&hostApp, nullptr))
    {
        panel->GetRootCluster()->SetRect(0, 0, 400, 300);
        panel->GetRootCluster()->SetPortAddressed(true);
        panel->GetRootCluster()->RefreshActive();
    }
    ~PanelDrawing() override
    {
        window.reset();
        panel.reset();
    }

    CWidget* Add(int type, int x, int y, int w, int h, const char* label = nullptr, CWCluster* parent = nullptr)
    {
        CWidget* widget = CWidgetCtlFactory::CreateWidget(type, panel.get(), parent ? parent : Root());
        // Addressed to an output port: active without a song.
        widget->SetPortAddressed(true);
        widget->RefreshActive();
        if (label)
            widget->GetCtl()->SetText(label);
        widget->SetRect(x, y, w, h);
        return widget;
    }
    CWCluster* Root() const { return panel->GetRootCluster(); }
    CPanelTestHost& Show(int w = 400, int h = 300)
    {
        window = std::make_unique<CPanelTestHost>(panel.get(), w, h);
        return *window;
    }
    QRgb Pixel(int x, int y) const { return window->Pixel(x, y); }
    static QRgb Rgb(uint32_t colorRef) { return PanelColor(colorRef).rgb() & 0xFFFFFF; }

    // The pointer on a widget's point, as the window system delivers it.
    void Move(int x, int y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(window.get(), QEvent::MouseMove, {x, y}, Qt::NoButton, held, mods);
    }
    void Press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(window.get(), QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void Release(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(window.get(), QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton, mods);
    }

    CPanelDrawingSetup setup;
    CPanelHostDefaults hostApp;
    std::unique_ptr<CPanel> panel;
    std::unique_ptr<CPanelTestHost> window;
};

// Whether the inactive hatch (rows 0x44 and 0x11 from the panel's origin) blackens the pixel.
inline bool HatchBit(int x, int y)
{
    return ((y & 1) ? 0x11 : 0x44) & (0x80 >> (x & 7));
}
