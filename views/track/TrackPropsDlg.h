// "Track Properties": a track's record source, output port, channel, bank select method, bank,
// patch, Key+, Velocity+, pan and volume. Every change goes to the track at once, so that the
// instrument lists and playback follow; Cancel gives the track back what it had. The source is
// read back after OK and applied by the caller.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropInt.h"
#include "props/PropPitchOfs.h"

#include <cstdint>

class CTrack;
class CTrackView;
class CTunemillDoc;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CTrackPropsDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 298, kTitleId = 1021, kSourceId = 1045, kPortId = 1425, kChannelId = 1197, kMethodId = 1431,
        kBankId = 1432, kPatchId = 1128, kBrowseId = 1742, kKeyPlusId = 1151, kVelPlusId = 1146, kPanId = 1041,
        kVolumeId = 1042, kInstrumentsId = 1433,
    };
    // Source items' data.
    enum { kSourceAudio = 0, kSourceMidiChannel = 1, kSourceOmni = 2, kSourceNone = 3 };

    CTrackPropsDlg(CTunemillDoc* doc, CTrack* track, CTrackView* grid, int columnKind, QWidget* parent);

    // Filled by the caller, read back after OK.
    int m_audioInput = -1;
    uint32_t m_midiChannels = 0;
    int m_port = 0;
    int m_channel = -1;
    int m_bankMethod = 0;
    int m_bank = -1;
    int m_patch = -1;
    CPropPitchOfs m_keyPlus{0, -127, 127};
    CPropInt m_velPlus{0, -127, 127};
    CPropInt m_pan{-1, -1, 127};
    CPropInt m_volume{-1, -1, 127};

    // The id of the control the column kind puts the focus on.
    static int FocusIdOf(int columnKind);
    // -1 when text does not start with a digit, else its leading number, at most 16383.
    static int ParseBank(const QString& text);

    QComboBox* SourceList() const { return m_source; }
    QComboBox* PortList() const { return m_portList; }
    QComboBox* ChannelList() const { return m_channelList; }
    QComboBox* MethodList() const { return m_method; }
    QComboBox* BankBox() const { return m_bankBox; }
    QComboBox* PatchList() const { return m_patchList; }
    void FillPatchList(int port, int channel, int bank, int selection);
    void FillBankList(int port, int channel, int bank);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnPortSelected();
    void OnChannelSelected();
    void OnBankEdited(const QString& text);
    void OnBankChosen(int index);
    void OnInstruments();
    void OnBrowse();
    void ShowTrackMethod();
    void FillPortList();

    CTunemillDoc* m_doc;
    CTrack* m_track;
    CTrackView* m_grid;
    int m_focusId;
    int m_lastPort = 0;
    bool m_inBankEdit = false;
    // What the track had when the dialog opened, for Cancel.
    struct Saved {
        int port, channel, bank, patch, keyPlus, velPlus, pan, volume, method;
    } m_saved{};

    QLabel* m_title = nullptr;
    QComboBox* m_source = nullptr;
    QComboBox* m_portList = nullptr;
    QComboBox* m_channelList = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_bankBox = nullptr;
    QComboBox* m_patchList = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_keyEdit = nullptr;
    QLineEdit* m_velEdit = nullptr;
    QLineEdit* m_panEdit = nullptr;
    QLineEdit* m_volEdit = nullptr;
};
