// The widget types' factories and their registry: what the insert commands show, the GUIDs panel
// files name the types by, and the one way widgets are made (CreateWidget).
#pragma once

#include <array>
#include <cstdint>

class CPanel;
class CWCluster;
class CWidget;
class CWidgetCtl;

// A class GUID in its 16-byte file layout (the first field little-endian 32-bit, the next two
// little-endian 16-bit, then eight bytes in order).
struct SPanelGuid {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const SPanelGuid&) const = default;
};
SPanelGuid MakePanelGuid(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d);

class CWidgetCtlFactory {
public:
    virtual ~CWidgetCtlFactory() = default;
    virtual SPanelGuid GetClassId() const = 0;
    // A new control of the kind for the widget; null without memory.
    virtual CWidgetCtl* CreateCtl(CWidget* widget) = 0;
    virtual int GetType() const = 0;
    // String 29222 plus the type id.
    const char* GetTypeName() const;
    virtual int GetCommandId() const = 0;
    // The insert command's prompt.
    const char* GetPrompt() const;
    virtual int GetPromptId() const = 0;
    virtual void GetDefaultSize(int& width, int& height) const = 0;
    bool IsClassId(const SPanelGuid& guid) const { return guid == GetClassId(); }
    virtual bool OnRegister() { return true; }
    virtual bool OnStartup() { return true; }
    virtual bool OnShutdown() { return true; }

    // The registry, keyed by type id.
    static void RegisterAll();
    // The window side's factory of a type, registered instead of the model's headless one from
    // now on (at once when the registry is made); null goes back to the headless one.
    static void SetDrawingFactory(int type, CWidgetCtlFactory* factory);
    // The model's own factory of a type (0..7), which draws nothing; null for another type.
    static CWidgetCtlFactory* GetHeadlessFactory(int type);
    // RegisterAll, then every factory's OnRegister in key order; false at the first refusal.
    static bool InitAll();
    static bool StartupAll();
    static bool ShutdownAll();
    static int GetCount();
    static CWidgetCtlFactory* GetAt(int index);
    static int IndexOf(const CWidgetCtlFactory* factory);
    static CWidgetCtlFactory* Lookup(int type);
    static CWidgetCtlFactory* FindByClassId(const SPanelGuid& guid);
    // The order RegisterAll registered the types in; for tests.
    static const int* GetRegistrationOrder(int* count);
    // A cluster for type 0, a plain widget otherwise, with its control, put into the parent;
    // null for a type that is not registered.
    static CWidget* CreateWidget(int type, CPanel* panel, CWCluster* parent);
    // Empties the registry (tests of a failed start-up) and lets one type's OnRegister fail.
    static void ResetRegistryForTest();
    static void FailRegistrationForTest(int type);
};

constexpr int kStrWidgetTypeName = 29222;
