// "Note Names and Drum Mode": whether the piano roll takes the note names and drum mode of the
// instrument assigned to the track's port and channel, or a chosen note-name list with its own
// drum-mode switch; "Configure..." opens the instrument assignment for that port and channel.
#pragma once

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "ui/GenDialog.h"

class CNameList;

class CNoteNameListDlg : public CGenDialog {
public:
    enum EMode { kUseInstrument = 0, kUseThese = 1 };
    enum { kTemplateId = 265, kInstrumentId = 1285, kTheseId = 1286, kListId = 1287, kDrumId = 1288, kConfigureId = 428 };

    CNoteNameListDlg(int port, int channel, QWidget* parent = nullptr);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    CPropEnum<EMode> m_mode{0, 0, 1};
    CNameList* m_noteNames = nullptr;
    CPropBool m_drumMode{1};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableForMode(bool these);

    int m_port;
    int m_channel;
};
