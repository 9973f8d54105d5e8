// "MIDI Ports": which MIDI input and output devices the program opens, and the order in which the
// chosen outputs become ports 1, 2, 3 ... OK applies at once and saves both sections of the
// engine's settings file; the warnings of NoMidiPortsDlg.h follow when a direction has no port.
// The lists offer the devices there when the dialog opens and follow them while it is open: a
// device that comes joins its list's end, one that goes leaves it unless it is selected (and OK then
// keeps it chosen: the engine links it once it is back). It works on the port set it is handed: the
// engine's.
#pragma once

#include "ui/GenDialog.h"

#include <cstdint>

class CMidiPorts;
class QListWidget;

class CMidiPortsDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 260, kInListId = 1282, kOutListId = 1283, kMoveToTopId = 445 };

    CMidiPortsDlg(CMidiPorts& ports, QWidget* parent);

    // When devices of that direction exist: beep, ask with the warning and answer true when the
    // user chose to pick ports now. False at once without devices.
    static bool AskNoInputPorts(CMidiPorts& ports, QWidget* parent);
    static bool AskNoOutputPorts(CMidiPorts& ports, QWidget* parent);

    QListWidget* GetInList() const { return m_in; }
    QListWidget* GetOutList() const { return m_out; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void MoveSelectedToTop();
    // Looks at the devices again when any came or went since the last look.
    void FollowDevices();
    // Opens the selected devices in list order and saves the ports.
    void ApplyPorts();

    CMidiPorts& m_ports;
    QListWidget* m_in = nullptr;
    QListWidget* m_out = nullptr;
    uint32_t m_deviceChanges = 0;
};

// The application's check at an interactive start: a direction without a port while it has
// devices is told, and the user may open "MIDI Ports" from there. Outputs first.
void CheckMidiPortsAtStartup(CMidiPorts& ports, QWidget* parent);
