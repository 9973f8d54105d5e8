// "Track Port": one list of every output, audio and MIDI, for the track port command.
#pragma once

#include "ui/GenDialog.h"

class QComboBox;

class CTrackPortDlg : public CGenDialog {
public:
    enum { kTemplateId = 295, kPortId = 1425 };
    // After OK the pointed value holds the chosen port.
    explicit CTrackPortDlg(int* port, QWidget* parent = nullptr);
    QComboBox* PortList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int* m_port;
    QComboBox* m_list = nullptr;
};

// Installs the dialog as the track port command's.
void InstallTrackPortDialog();
