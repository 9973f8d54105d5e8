// The Mixdown Audio dialog: the first destination track from all 256 slots (number and name, or
// "<blank>"), a mix for each output or one, and Start. In real time Start enables mixing and
// plays the song, then reads Stop; the end of playback, or of the song's audio, stops the mix as
// Stop would. Offline the button reads OK and the command renders after the dialog closed.
#pragma once

#include "ui/GenDialog.h"

class CCmdAudMixdown;
class CSeq;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTimer;

class CMixdownDlg : public CGenDialog {
public:
    enum { kTemplateId = 261, kTrackListId = 1021, kEachOutputId = 1284 };
    enum EState { stateIdle = 0, stateStarting = 1, stateRecording = 2 };

    CMixdownDlg(CCmdAudMixdown& command, CSeq* song, QWidget* parent = nullptr);
    ~CMixdownDlg() override;

    // The dialog that is open, if any.
    static CMixdownDlg* GetOpen();
    EState GetState() const { return m_state; }
    QComboBox* GetTrackList() const { return m_list; }
    QCheckBox* GetEachOutput() const { return m_each; }
    QPushButton* GetStartButton() const { return m_start; }

    // The transport's idle step when playback ended: a running mix stops as Stop would, one
    // still starting is cancelled.
    void OnPlaybackEnded();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CCmdAudMixdown& m_command;
    CSeq* m_song;
    QComboBox* m_list = nullptr;
    QCheckBox* m_each = nullptr;
    QPushButton* m_start = nullptr;
    QTimer* m_poll = nullptr;
    EState m_state = stateIdle;
};

// Called when playback ends: tells the open mixdown dialog.
void NotifyMixdownPlaybackEnded();
