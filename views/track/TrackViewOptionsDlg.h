// "Track View Options": what the clips pane draws, whether a right click sets Now, and which view
// a double-click on a MIDI or an audio clip opens.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropBool.h"

class QComboBox;

class CTrackViewOptionsDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 296, kVerticalRulesId = 1426, kClipNamesId = 1427, kClipContentsId = 1428,
        kRightClickNowId = 1429, kMidiViewId = 1736, kAudioViewId = 1737,
    };
    // The views a double-click can open, in list order.
    enum { kViewNothing, kViewAudio, kViewEventList, kViewLyrics, kViewPianoRoll, kViewStaff, kViewPanelcraft,
           kViewClipProperties, kViewCount };

    explicit CTrackViewOptionsDlg(QWidget* parent = nullptr);

    CPropBool m_verticalRules{0};
    CPropBool m_clipNames{0};
    CPropBool m_clipContents{0};
    CPropBool m_rightClickSetsNow{0};
    // List indexes; -1 for none.
    int m_midiView = -1;
    int m_audioView = -1;

    QComboBox* MidiViewList() const { return m_midi; }
    QComboBox* AudioViewList() const { return m_audio; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QComboBox* m_midi = nullptr;
    QComboBox* m_audio = nullptr;
};
