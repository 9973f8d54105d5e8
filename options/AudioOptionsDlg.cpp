// "Audio Options" (see AudioOptionsDlg.h).
#include "options/AudioOptionsDlg.h"

#include "QRVUtil/ModulePath.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

namespace {
constexpr const char* kAudioSection = "Options";
}

CAudioOptionsDlg::CAudioOptionsDlg(const std::string& iniPath, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_ini(iniPath)
{
    setWindowTitle(QStringLiteral("Audio Options"));
    const char* ini = m_ini.c_str();
    // Clamping gives the fields values inside the ranges their properties declare: a stored 40
    // outputs becomes 16 and a stored 0 becomes 1, while 0 inputs or aux buses is kept. A missing
    // entry takes the default of 1, 2 or 2.
    m_outputs.m_value = std::clamp(GetPrivateProfileInt(kAudioSection, "AudioOutputs", 1, ini), 1, 16);
    m_inputs.m_value = std::clamp(GetPrivateProfileInt(kAudioSection, "AudioInputs", 2, ini), 0, 16);
    m_auxBuses.m_value = std::clamp(GetPrivateProfileInt(kAudioSection, "AuxBuses", 2, ini), 0, 8);
    // Any stored number other than 0 counts as on. With no entry, playback is connected and
    // capture is not.
    m_connect.m_value = GetPrivateProfileInt(kAudioSection, "AudioConnectSystem", 1, ini) != 0;
    m_connectInputs.m_value = GetPrivateProfileInt(kAudioSection, "AudioConnectCapture", 0, ini) != 0;
    AddStatic(-1, QStringLiteral("Stereo outputs:"), CRect(10, 14, 170, 32));
    AddEdit(kOutputsId, CRect(176, 10, 236, 32));
    AddStatic(-1, QStringLiteral("Mono inputs:"), CRect(10, 44, 170, 62));
    AddEdit(kInputsId, CRect(176, 40, 236, 62));
    AddStatic(-1, QStringLiteral("Aux buses:"), CRect(10, 74, 170, 92));
    AddEdit(kAuxBusesId, CRect(176, 70, 236, 92));
    AddCheckBox(kConnectId, QStringLiteral("&Connect the outputs to the system's playback ports"), CRect(10, 104, 380, 122));
    AddCheckBox(kConnectInputsId, QStringLiteral("Connect the &inputs to the system's capture ports"), CRect(10, 128, 380, 146));
    AddButton(IDOK, QStringLiteral("OK"), CRect(390, 10, 480, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(390, 40, 480, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(390, 70, 480, 94));
    SetClientSize(490, 158);
    // The members already hold the stored values when they are bound; UpdateData(true) in OnOK
    // brings the edited ones back.
    BindProperty(kOutputsId, &m_outputs);
    BindProperty(kInputsId, &m_inputs);
    BindProperty(kAuxBusesId, &m_auxBuses);
    BindProperty(kConnectId, &m_connect);
    BindProperty(kConnectInputsId, &m_connectInputs);
}

// Reads the controls into the bound members before the first write, so a refused value leaves the
// settings file untouched. All five entries are then written, changed or not, with the check boxes
// as 1 or 0, the form the constructor reads back. The message is shown before EndDialog, with the
// dialog's parent as its owner.
void CAudioOptionsDlg::OnOK()
{
    if (!UpdateData(true))
        return;  // a value out of its range keeps the dialog open
    const char* ini = m_ini.c_str();
    WritePrivateProfileInt(kAudioSection, "AudioOutputs", m_outputs.m_value, ini);
    WritePrivateProfileInt(kAudioSection, "AudioInputs", m_inputs.m_value, ini);
    WritePrivateProfileInt(kAudioSection, "AuxBuses", m_auxBuses.m_value, ini);
    WritePrivateProfileInt(kAudioSection, "AudioConnectSystem", m_connect.m_value ? 1 : 0, ini);
    WritePrivateProfileInt(kAudioSection, "AudioConnectCapture", m_connectInputs.m_value ? 1 : 0, ini);
    HRESMODULE module = GetResourceModule();
    MessageBoxText(parentWidget(), QString::fromUtf8(GetResString(module, 17099)),
                   QString::fromUtf8(GetResString(module, 17100)), MB_OK);
    EndDialog(IDOK);
}

// Builds the path of the settings file and runs the dialog on it; if the path can't be built, no
// dialog appears. The dialog keeps its own copy of the path, and the call returns only when the
// modal loop has ended.
void AudUserConfigure(QWidget* owner)
{
    char ini[261] = "";
    if (!GetModuleDirPath(nullptr, ini, sizeof ini, "RODOVI.INI"))
        return;
    CAudioOptionsDlg dlg(ini, owner);
    dlg.DoModal();
}
