// "MIDI Ports": which MIDI input and output devices the program opens, and the order in which the
// chosen outputs become ports 1, 2, 3 ... OK applies at once and saves both sections of the
// engine's settings file; the warnings of NoMidiPortsDlg.h follow when a direction has no port.
#pragma once

#include "ui/GenDialog.h"

class QListWidget;

class CMidiPortsDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 260, kInListId = 1282, kOutListId = 1283, kMoveToTopId = 445 };

    explicit CMidiPortsDlg(QWidget* parent);

    // When devices of that direction exist: beep, ask with the warning and answer true when the
    // user chose to pick ports now. False at once without devices.
    static bool AskNoInputPorts(QWidget* parent);
    static bool AskNoOutputPorts(QWidget* parent);

    QListWidget* GetInList() const { return m_in; }
    QListWidget* GetOutList() const { return m_out; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void MoveSelectedToTop();
    // Opens the selected devices in list order and saves the ports.
    void ApplyPorts();

    QListWidget* m_in = nullptr;
    QListWidget* m_out = nullptr;
};

// The application's check at an interactive start: a direction without a port while it has
// devices is told, and the user may open "MIDI Ports" from there. Outputs first.
void CheckMidiPortsAtStartup(QWidget* parent);
