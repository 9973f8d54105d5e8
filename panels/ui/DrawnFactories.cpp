// The drawing factories: each makes its kind's drawing control, loads the kind's built-in
// pictures with the first live panel and empties them after the last, and keeps its insert
// command's picture. Names, GUIDs, commands, prompts and sizes are the model factories'.
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelPictures.h"

#include <initializer_list>
#include <new>
#include <vector>

namespace {

class CDrawingFactory : public CWidgetCtlFactory {
public:
    CDrawingFactory(int type, std::initializer_list<int> pictures) : m_type(type), m_pictures(pictures) {}

    SPanelGuid GetClassId() const override { return Headless()->GetClassId(); }
    CWidgetCtl* CreateCtl(CWidget* widget) override
    {
        CWidgetCtl* ctl = Make(widget);
        if (ctl && m_type == kWidgetCluster)
            ctl->SetLabelFont(kPanelFontValue);
        return ctl;
    }
    int GetType() const override { return m_type; }
    int GetCommandId() const override { return Headless()->GetCommandId(); }
    int GetPromptId() const override { return Headless()->GetPromptId(); }
    void GetDefaultSize(int& w, int& h) const override { Headless()->GetDefaultSize(w, h); }
    bool OnRegister() override { return Headless()->OnRegister(); }
    bool OnStartup() override
    {
        // The display always counts as showing 256 colours or more here; the check stays for
        // a metrics that says otherwise.
        if (IPanelMetrics::Get().HasManyColors())
            for (int picture : m_pictures)
                LoadPanelPicture(picture);
        return true;
    }
    bool OnShutdown() override
    {
        for (int picture : m_pictures)
            EmptyPanelPicture(picture);
        return true;
    }
    const QImage& ToolbarPicture()
    {
        if (m_toolbar.isNull())
            m_toolbar = PanelInsertPicture(GetCommandId());
        return m_toolbar;
    }

private:
    CWidgetCtlFactory* Headless() const { return CWidgetCtlFactory::GetHeadlessFactory(m_type); }
    CWidgetCtl* Make(CWidget* widget) const
    {
        switch (m_type) {
        case kWidgetCluster: return new (std::nothrow) CDrawnCluster(widget);
        case kWidgetButton: return new (std::nothrow) CDrawnButton(widget);
        case kWidgetKnob: return new (std::nothrow) CDrawnKnob(widget);
        case kWidgetSlider: return new (std::nothrow) CDrawnSlider(widget);
        case kWidgetLed: return new (std::nothrow) CDrawnLed(widget);
        case kWidgetMeter: return new (std::nothrow) CDrawnMeter(widget);
        case kWidgetText: return new (std::nothrow) CDrawnText(widget);
        case kWidgetImage: return new (std::nothrow) CDrawnImage(widget);
        default: return nullptr;
        }
    }

    int m_type;
    std::vector<int> m_pictures;
    QImage m_toolbar;
};

CDrawingFactory& Factory(int type)
{
    static CDrawingFactory factories[8] = {
        {kWidgetCluster, {kPictureWallpaper}},
        {kWidgetButton, {kPictureButtonBack, kPictureButtonFore}},
        {kWidgetKnob, {kPictureKnobBack, kPictureKnobFore}},
        {kWidgetSlider, {kPictureSliderFore}},
        {kWidgetLed, {}},
        {kWidgetMeter, {}},
        {kWidgetText, {}},
        {kWidgetImage, {}},
    };
    return factories[type];
}

} // namespace

CWidgetCtlFactory* GetDrawingFactory(int type)
{
    return type >= 0 && type < 8 ? &Factory(type) : nullptr;
}

void InstallPanelDrawing()
{
    // Panels already live started with the headless factories: the pictures come now.
    const bool live = GetLivePanelCount() > 0;
    for (int type = 0; type < 8; ++type) {
        CWidgetCtlFactory::SetDrawingFactory(type, &Factory(type));
        if (live)
            Factory(type).OnStartup();
    }
}

QImage GetFactoryToolbarPicture(CWidgetCtlFactory* factory)
{
    for (int type = 0; type < 8; ++type)
        if (factory == &Factory(type))
            return Factory(type).ToolbarPicture();
    return {};
}
