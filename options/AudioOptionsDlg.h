// "Audio Options", the audio engine's own settings: how many stereo outputs and mono inputs it
// asks the device layer for, how many aux buses it mixes, and whether its outputs are connected to
// the system's playback ports and its inputs to the system's capture ports (each its own choice:
// a card's input connected unasked would sound in every take). Kept in the engine's settings
// file; the engine takes them when it opens next.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"
#include "ui/GenDialog.h"

#include <string>

class CAudioOptionsDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 220, kOutputsId = 1150, kInputsId = 1151, kAuxBusesId = 1152, kConnectId = 1153,
                 kConnectInputsId = 1154 };

    // iniPath: the engine's settings file ("RODOVI.INI").
    CAudioOptionsDlg(const std::string& iniPath, QWidget* parent);

protected:
    void OnOK() override;

private:
    std::string m_ini;
    CPropInt m_outputs{1, 1, 16}, m_inputs{2, 0, 16}, m_auxBuses{2, 0, 8};
    CPropBool m_connect, m_connectInputs;
};

// The audio engine's configuration dialog with the main window as owner.
void AudUserConfigure(QWidget* owner);
