// The registered host of the instrument dialogs and its stand-in.
#include "instruments/dialogs/InstrMgrHostApp.h"

#include "instruments/PitchStr.h"
#include "platform/ui/MessageBox.h"

namespace {

// With a port count of 0, a loop over the ports has nothing to visit.
class CStandInHost : public IInstrMgrHostApp {
public:
    int GetPortCount() override { return 0; }
    std::string GetPortName(int) override { return std::string(); }
    void SetStatusText(const char*, ...) override {}
    void Warning(const char* text) override { WarningMessageText(QString::fromUtf8(text)); }
    void InstrumentsChanged() override {}
};

CStandInHost g_standIn;
IInstrMgrHostApp* g_host = nullptr;

} // namespace

void SetInstrMgrHostApp(IInstrMgrHostApp* host) { g_host = host; }

// The result is not null, whether or not a host is registered, so callers such as OnOK use it
// unchecked.
IInstrMgrHostApp* GetInstrMgrHostApp() { return g_host ? g_host : &g_standIn; }

// The same pointer decides both parts: a host turns the pitch texts on, null turns them off.
void InstallInstrumentLibrary(IInstrMgrHostApp* host)
{
    SetInstrMgrHostApp(host);
    InstallPitchTexts(host != nullptr);
}
