// "Remote Control": the MIDI message on a channel that moves one console control. The type's radio
// buttons and the keys' and numbers' edits are bound to the control's settings; only the types the
// control accepts are offered, and only the chosen type's edit and the channel list are enabled.
// A radio button sets the type at once; Cancel puts every setting back.
#pragma once

#include "ui/GenDialog.h"

class CConsoleControl;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CConsoleRemoteControlDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 387;
    enum {
        kNoneId = 1330, kNoteOnId = 1603, kNoteOnOffId = 1604, kControllerId = 1153, kWheelId = 1605, kRpnId = 1194,
        kNrpnId = 1195, kNoteOnEditId = 1606, kNoteOnOffEditId = 1607, kControllerEditId = 1608, kRpnEditId = 1609,
        kNrpnEditId = 1610, kChannelId = 1611,
    };
    // The radio buttons' ids in the order of the remote types.
    static constexpr int kTypeIds[7] = {kNoneId, kNoteOnId, kNoteOnOffId, kControllerId, kWheelId, kRpnId, kNrpnId};

    CConsoleRemoteControlDlg(CConsoleControl* control, QWidget* parent);
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    QComboBox* GetChannelList() const { return m_channel; }

protected:
    bool OnInitDialog() override;
    // The bound settings, then the channel list's choice.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The type chosen: its edit and the channel list enabled (none for None).
    void ChooseType(int type);

    CConsoleControl* m_control;
    QRadioButton* m_radios[7] = {};
    QLineEdit* m_edits[5] = {};
    QComboBox* m_channel = nullptr;
};
