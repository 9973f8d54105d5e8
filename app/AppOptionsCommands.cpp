#include "app/AppOptionsCommands.h"

#include "app/AppUserFolders.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "engine/Engine.h"
#include "options/ActivityMonitor.h"
#include "options/AudioHardwareDlg.h"
#include "options/AudioOptionsDlg.h"
#include "options/GlobalOptions.h"
#include "options/IniFilesDlg.h"
#include "options/MidiPortsDlg.h"
#include "options/ProjectOptions.h"
#include "options/ScreenColorsDlg.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "views/base/SurfaceLink.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

enum { kMidiDevices = ID_TOOLS_MIDI_DEVICES, kAudioHardware = ID_TOOLS_AUDIO_HARDWARE,
      kAudioOptions = ID_TOOLS_AUDIO_OPTIONS, kProjectOptions = ID_TOOLS_PROJECT_OPTIONS,
       kMetronomeSettings = ID_METRONOME_SETTINGS, kGlobalOptions = ID_TOOLS_GLOBAL_OPTIONS, kActivityMonitor = ID_MIDI_ACTIVITY, kColors = ID_TOOLS_COLORS, kIniFile = ID_TOOLS_INI_FILE };

QWidget* OptionsParent()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

bool AppOptionsCommand(int id, CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    switch (id) {
    case kAudioHardware:
    case kAudioOptions:
        // The audio engine's device choices change only while the transport is stopped.
        if (ui) {
            ui->Enable(app && !app->IsTransportRunning());
            return true;
        }
        if (id == kAudioOptions) {
            AudUserConfigure(OptionsParent());
        } else {
            CAudioHardwareDlg dlg(OptionsParent());
            dlg.DoModal();
        }
        return true;
    case kMidiDevices:
    case kGlobalOptions:
        // Ports and options change only while the transport is stopped.
        if (ui) {
            ui->Enable(app && !app->IsTransportRunning());
            return true;
        }
        if (id == kGlobalOptions) {
            // A move of the audio folder counts from the next recording or import on, not from
            // the status bar's next look at the disk.
            if (RunGlobalOptions(-1, app ? app->GetEngine() : nullptr, OptionsParent()) == IDOK)
                UseAudioFolderSetting();
        } else if (CEngine* engine = app ? app->GetEngine() : nullptr) {
            CMidiPortsDlg dlg(engine->GetMidiPorts(), OptionsParent());
            // The control surface's port list follows the ports chosen.
            if (dlg.DoModal() == IDOK)
                if (ISurfaceLink* surface = ISurfaceLink::GetInstalled())
                    surface->RefreshPorts();
        }
        return true;
    case ID_VIEW_SURFACE:
    case ID_SURFACE_OPEN_VIEW: {
        // The control surface's dialog, while the option "UsingPeavey" made a surface (the bank
        // commands are the song's).
        ISurfaceLink* surface = ISurfaceLink::GetInstalled();
        const bool on = surface && surface->HasSurface();
        if (ui) {
            ui->Enable(on);
            return true;
        }
        if (on)
            surface->ShowDialog();
        return true;
    }
    case kProjectOptions:
    case kMetronomeSettings: {
        // Song settings: a song must be active.
        CTunemillDoc* doc = app ? app->GetActiveTunemillDoc() : nullptr;
        if (ui) {
            ui->Enable(doc && !app->IsTransportRunning());
            return true;
        }
        // The metronome button always opens the metronome page and leaves the remembered one.
        if (doc)
            RunProjectOptions(*doc, id == kMetronomeSettings ? 0 : -1, OptionsParent());
        return true;
    }
    case kActivityMonitor:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(CActivityMonitor::Get().IsOn() ? 1 : 0);
            return true;
        }
        CActivityMonitor::Get().Toggle();
        return true;
    case kColors:
        if (ui) {
            ui->Enable(true);
            return true;
        }
        ShowScreenColorsDlg(OptionsParent());
        return true;
    case kIniFile:
        if (ui) {
            ui->Enable(app != nullptr);
            return true;
        }
        if (app) {
            CIniFilesDlg dlg(app->GetIniPath(), OptionsParent());
            dlg.DoModal();
        }
        return true;
    default:
        return false;
    }
}

void PostMidiPortsCheckAtStartup(QWidget* parent)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QPointer<QWidget> guard(parent);
    QTimer::singleShot(0, parent, [guard] {
        CTunemillApp* app = CTunemillApp::Get();
        if (guard && app && app->GetEngine())
            CheckMidiPortsAtStartup(app->GetEngine()->GetMidiPorts(), guard);
    });
}
