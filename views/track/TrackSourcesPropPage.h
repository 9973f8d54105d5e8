// "Track Sources": the record sources of any number of the 256 tracks at once. The rows the user
// picks get no source, MIDI omni, an audio input or a set of MIDI channels; OK applies what was
// changed, making the tracks that were given a source.
#pragma once

#include "ui/GenDialog.h"

#include <array>
#include <cstdint>
#include <set>

class CSeq;
class CTunemillDoc;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTreeWidget;

class CTrackSourcesPropPage : public CGenDialog {
public:
    enum {
        kTemplateId = 485, kListId = 1620, kNoneId = 1701, kOmniId = 1702, kChannelsId = 1703, kAudioId = 1704,
        kInputId = 1623, kFirstChannelId = 1624,
    };

    // track: the row selected at the start, -1 for none.
    CTrackSourcesPropPage(CTunemillDoc* doc, int track, QWidget* parent);

    std::set<int> SelectedRows;
    std::array<int, 256> AudioInputs;
    std::array<uint32_t, 256> MidiChannels;
    // Rows whose source the user set; only these are applied.
    std::set<int> ChangedRows;

    QTreeWidget* TrackList() const { return m_list; }
    QComboBox* InputList() const { return m_inputs; }
    QRadioButton* Radio(int id) const;
    QCheckBox* ChannelBox(int channel) const { return m_boxes[channel]; }

    // The source commands on every selected row.
    void OnSourceCommand(int id);
    void OnInputChosen();
    void OnChannelBox(int channel);
    void UpdateRowText(int row);
    void UpdateControls();
    // Writes the changed rows into the song. False when a track could not be made (the rows after
    // it are left as they were).
    bool Apply();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SetRow(int row, int input, uint32_t channels);

    CTunemillDoc* m_doc;
    CSeq* m_song;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_inputs = nullptr;
    QRadioButton* m_none = nullptr;
    QRadioButton* m_omni = nullptr;
    QRadioButton* m_audio = nullptr;
    QRadioButton* m_channels = nullptr;
    std::array<QCheckBox*, 16> m_boxes{};
    bool m_filling = false;
    bool m_channelsChosen = false;
};

// Runs the dialog and applies it on OK; true when it was confirmed.
bool ShowTrackSourcesDlg(CTunemillDoc* doc, int track, QWidget* parent);
