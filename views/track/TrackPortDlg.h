// "Track Port": one list of every output, audio and MIDI, for the track port command.
#pragma once

#include "ui/GenDialog.h"

class IPlayTransport;
class QComboBox;

class CTrackPortDlg : public CGenDialog {
public:
    enum { kTemplateId = 295, kPortId = 1425 };
    // The list offers the transport's ports; after OK the pointed value holds the chosen port.
    CTrackPortDlg(const IPlayTransport& transport, int* port, QWidget* parent = nullptr);
    QComboBox* PortList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    const IPlayTransport& m_transport;
    int* m_port;
    QComboBox* m_list = nullptr;
};

// Installs the dialog as the track port command's.
void InstallTrackPortDialog();
