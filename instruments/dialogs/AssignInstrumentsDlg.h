// "Assign Instruments": gives an instrument to any set of output port/channel pairs. Choices apply
// at once; OK keeps them (and writes "INSTRMAP.INI" when asked to), Cancel reads the file back.
#pragma once

#include "ui/ListBoxPairLine.h"
#include "ui/GenDialog.h"

class QCheckBox;
class QListWidget;
class QPushButton;

class CAssignInstrumentsDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 953, kPairsId = 8806, kInstrumentsId = 8807, kSaveId = 8808, kDefineId = 8809,
    };

    CAssignInstrumentsDlg(int port, int channel, QWidget* parent);

    QListWidget* PairList() const { return m_pPairs; }
    QListWidget* InstrumentList() const { return m_pInstruments; }
    QCheckBox* SaveCheck() const { return m_pSave; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // Whether "Save Changes for Next Session" is ticked when the dialog next opens.
    static bool SaveChangesFlag();
    static void SetSaveChangesFlag(bool save);

    void ShowCommonInstrument();
    void OnInstrumentChosen();
    void OnDefine();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void paintEvent(QPaintEvent* e) override;

private:
    void FillInstruments();

    int m_port;
    int m_channel;
    QListWidget* m_pPairs;
    QListWidget* m_pInstruments;
    QCheckBox* m_pSave;
    QPushButton* m_pDefine;
    CListBoxPairLine m_line;
    bool m_bFilling = false;
};

// Runs "Assign Instruments" with a port and channel chosen; answers the dialog's result.
int ShowAssignInstrumentsDlg(int port, int channel, QWidget* parent);
