// The eight factories and the registry of widget types.
#include "panels/model/WidgetFactory.h"

#include "QRVUtil/Dict.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/Cluster.h"
#include "panels/model/WidgetControls.h"

#include <new>
#include <vector>

// Makes panel widgets by type id and holds the factory objects that build their controls.
// RegisterAll fills a registry with one factory for each type, taking the drawing factory where
// one was set and the model's own otherwise. InitAll does that first and then gives the registered
// factories the chance to refuse. CreateWidget looks a type up and joins a new widget to the
// control its factory makes. The registry, the recorded order and the table of drawing factories
// are shared by the whole process, so a type can be found only after RegisterAll and until the
// registry is emptied.
SPanelGuid MakePanelGuid(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d)
{
    SPanelGuid g;
    // The shifts put the low byte first whatever the machine's own byte order: 0x636E46A7 becomes
    // A7 46 6E 63, and 0x7F5A below becomes 5A 7F.
    for (int i = 0; i < 4; ++i)
        g.bytes[i] = uint8_t(a >> (8 * i));
    g.bytes[4] = uint8_t(b);
    g.bytes[5] = uint8_t(b >> 8);
    g.bytes[6] = uint8_t(c);
    g.bytes[7] = uint8_t(c >> 8);
    for (int i = 0; i < 8; ++i)
        g.bytes[8 + i] = d[i];
    return g;
}

const char* CWidgetCtlFactory::GetTypeName() const
{
    // The type id is the offset from the first name string, so a slider (3) reads string 29225.
    // The names must stay in type id order.
    return GetResString(GetResourceModule(), kStrWidgetTypeName + GetType());
}

const char* CWidgetCtlFactory::GetPrompt() const
{
    return GetResString(GetResourceModule(), GetPromptId());
}

namespace {

constexpr std::array<uint8_t, 8> kGuidTail{0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D};

// The starting -1 equals none of the types 0 to 7, so no kind refuses until
// FailRegistrationForTest picks one.
int g_failType = -1;  // a type whose registration refuses (tests)
// Neither RegisterAll nor ResetRegistryForTest clears this table, so a drawing factory set once is
// used again by each later registration. Nothing here deletes the factories it points to.
CWidgetCtlFactory* g_drawing[8] = {};  // the window side's factories by type

// Everything that sets one kind apart is a template argument, so these factories hold no data of
// their own. Type serves as the registry key and must also match the factory's place in the array
// in Headless.
template <class Ctl, int Type, uint32_t GuidA, uint16_t GuidB, int Command, int Prompt, int W, int H>
class CKindFactory : public CWidgetCtlFactory {
public:
    SPanelGuid GetClassId() const override { return MakePanelGuid(GuidA, GuidB, 0x11D0, kGuidTail); }
    CWidgetCtl* CreateCtl(CWidget* widget) override
    {
        // Running out of memory gives null here instead of an exception, and CreateWidget relies
        // on that to drop the widget it has already made.
        Ctl* ctl = new (std::nothrow) Ctl(widget);
        if (ctl && Type == kWidgetCluster)
            ctl->SetLabelFont(kPanelFontValue);
        return ctl;
    }
    int GetType() const override { return Type; }
    int GetCommandId() const override { return Command; }
    int GetPromptId() const override { return Prompt; }
    void GetDefaultSize(int& w, int& h) const override
    {
        w = W;
        h = H;
    }
    bool OnRegister() override { return g_failType != Type; }
};

// Every GUID's third field is 0x11D0 and its last eight bytes are the same.
using CClusterFactory = CKindFactory<CWClusterCtl, 0, 0x636E46A7, 0x7F5A, 9152, 29140, 48, 48>;
using CButtonFactory = CKindFactory<CWButton, 1, 0x872E7F67, 0x7F5A, 9151, 29141, 32, 48>;
using CKnobFactory = CKindFactory<CWKnob, 2, 0xA4495D47, 0x7F5A, 9153, 29142, 32, 48>;
using CSliderFactory = CKindFactory<CWSlider, 3, 0xBEF732C7, 0x7F5A, 9154, 29143, 32, 144>;
using CLedFactory = CKindFactory<CWLed, 4, 0xD81B5B07, 0x7F5A, 9156, 29144, 12, 48>;
using CMeterFactory = CKindFactory<CWMeter, 5, 0xF3696827, 0x7F5A, 9158, 29145, 24, 144>;
using CTextFactory = CKindFactory<CWText, 6, 0x036449C7, 0x7F5B, 9155, 29146, 64, 16>;
using CImageFactory = CKindFactory<CWImage, 7, 0x224BF867, 0x7F5B, 9157, 29147, 64, 64>;

CClusterFactory g_clusterFactory;
CButtonFactory g_buttonFactory;
CKnobFactory g_knobFactory;
CSliderFactory g_sliderFactory;
CLedFactory g_ledFactory;
CMeterFactory g_meterFactory;
CTextFactory g_textFactory;
CImageFactory g_imageFactory;

// The index is not checked here; SetDrawingFactory and GetHeadlessFactory both test for 0 to 7
// before they call.
CWidgetCtlFactory* Headless(int type)
{
    static CWidgetCtlFactory* const factories[8] = {&g_clusterFactory, &g_buttonFactory, &g_knobFactory,
                                                    &g_sliderFactory,  &g_ledFactory,    &g_meterFactory,
                                                    &g_textFactory,    &g_imageFactory};
    return factories[type];
}

// Built at the first call, so SetDrawingFactory can look into it even before RegisterAll has run.
CDict<int, CWidgetCtlFactory*>& Registry()
{
    static CDict<int, CWidgetCtlFactory*> registry(16);
    return registry;
}

std::vector<int>& RegistrationOrder()
{
    static std::vector<int> order;
    return order;
}

void Register(CWidgetCtlFactory* factory)
{
    // The key is read from the model's factory before a drawing factory may take its place, so the
    // entry stays under the type that was asked for.
    const int type = factory->GetType();
    if (type >= 0 && type < 8 && g_drawing[type])
        factory = g_drawing[type];
    Registry().SetAt(type, factory);
    RegistrationOrder().push_back(factory->GetType());
}

} // namespace

// This and the seven below answer with the model's own factory, even while a drawing factory is
// registered for the type.
CWidgetCtlFactory* CWClusterCtl::GetFactory() const { return &g_clusterFactory; }
CWidgetCtlFactory* CWButton::GetFactory() const { return &g_buttonFactory; }
CWidgetCtlFactory* CWKnob::GetFactory() const { return &g_knobFactory; }
CWidgetCtlFactory* CWSlider::GetFactory() const { return &g_sliderFactory; }
CWidgetCtlFactory* CWLed::GetFactory() const { return &g_ledFactory; }
CWidgetCtlFactory* CWMeter::GetFactory() const { return &g_meterFactory; }
CWidgetCtlFactory* CWText::GetFactory() const { return &g_textFactory; }
CWidgetCtlFactory* CWImage::GetFactory() const { return &g_imageFactory; }

void CWidgetCtlFactory::RegisterAll()
{
    // Emptying both first lets the registration be repeated; otherwise a second call would leave
    // sixteen entries in the order list. Meters (5) go in before LEDs (4), so with the model's
    // factories the list reads 0, 1, 2, 3, 5, 4, 6, 7.
    Registry().RemoveAll();
    RegistrationOrder().clear();
    Register(&g_clusterFactory);
    Register(&g_buttonFactory);
    Register(&g_knobFactory);
    Register(&g_sliderFactory);
    Register(&g_meterFactory);
    Register(&g_ledFactory);
    Register(&g_textFactory);
    Register(&g_imageFactory);
}

void CWidgetCtlFactory::SetDrawingFactory(int type, CWidgetCtlFactory* factory)
{
    if (type < 0 || type >= 8)
        return;
    g_drawing[type] = factory;
    CWidgetCtlFactory* registered = nullptr;
    // The lookup only tells whether the type is registered. If it is not, the table alone changes
    // and the next RegisterAll picks the factory up; the order list is not touched either way.
    if (Registry().Lookup(type, registered))
        Registry().SetAt(type, factory ? factory : Headless(type));
}

CWidgetCtlFactory* CWidgetCtlFactory::GetHeadlessFactory(int type)
{
    return type >= 0 && type < 8 ? Headless(type) : nullptr;
}

// A refusal ends the loop but leaves the registry filled, and the factories after it are not
// asked.
bool CWidgetCtlFactory::InitAll()
{
    RegisterAll();
    for (int i = 0; i < GetCount(); ++i)
        if (!GetAt(i)->OnRegister())
            return false;
    return true;
}

bool CWidgetCtlFactory::StartupAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (!GetAt(i)->OnStartup())
            return false;
    return true;
}

bool CWidgetCtlFactory::ShutdownAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (!GetAt(i)->OnShutdown())
            return false;
    return true;
}

int CWidgetCtlFactory::GetCount()
{
    return Registry().GetCount();
}

CWidgetCtlFactory* CWidgetCtlFactory::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? Registry().GetValueAt(index) : nullptr;
}

int CWidgetCtlFactory::IndexOf(const CWidgetCtlFactory* factory)
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i) == factory)
            return i;
    return -1;
}

CWidgetCtlFactory* CWidgetCtlFactory::Lookup(int type)
{
    CWidgetCtlFactory* factory = nullptr;
    return Registry().Lookup(type, factory) ? factory : nullptr;
}

CWidgetCtlFactory* CWidgetCtlFactory::FindByClassId(const SPanelGuid& guid)
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->GetClassId() == guid)
            return GetAt(i);
    return nullptr;
}

// The pointer goes into the live list, so it holds only until the next registration or reset. A
// null count is allowed.
const int* CWidgetCtlFactory::GetRegistrationOrder(int* count)
{
    if (count)
        *count = int(RegistrationOrder().size());
    return RegistrationOrder().data();
}

CWidget* CWidgetCtlFactory::CreateWidget(int type, CPanel* panel, CWCluster* parent)
{
    CWidgetCtlFactory* factory = Lookup(type);
    if (!factory)
        return nullptr;
    CWidget* widget = type == kWidgetCluster ? new (std::nothrow) CWCluster(panel, nullptr)
                                             : new (std::nothrow) CWidget(panel, nullptr);
    if (!widget)
        return nullptr;
    // The control needs its widget to exist first. If it cannot be made, the widget is deleted, so
    // a caller gets a complete widget or null.
    CWidgetCtl* ctl = factory->CreateCtl(widget);
    if (!ctl) {
        delete widget;
        return nullptr;
    }
    widget->SetCtl(ctl);
    widget->SetParent(parent);
    return widget;
}

void CWidgetCtlFactory::ResetRegistryForTest()
{
    Registry().RemoveAll();
    RegistrationOrder().clear();
}

void CWidgetCtlFactory::FailRegistrationForTest(int type)
{
    g_failType = type;
}
