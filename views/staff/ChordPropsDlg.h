// "Chord Properties": one chord symbol's time, name and guitar grid, with the chord library: a
// group list and the group's chord names to pick from, Save and Delete into the library, Import
// of another library file, a new or no grid, and Play, which sounds the grid's strings one after
// the other through the chord's track.
#pragma once

#include "props/PropTime.h"
#include "song/Event.h"
#include "ui/GenDialog.h"

#include <QTimer>

#include <functional>

class CChordGridControl;
class CSeq;
class CStream;
class CTrack;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CChordPropsDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 229, kTimeId = 1163, kNameId = 1164, kGroupId = 1165, kFingerLabelId = 1166,
        kFingerFirstId = 1167, kGridBoxId = 1174, kSaveId = 1175, kDeleteId = 1176, kImportId = 1177,
        kNewGridId = 1178, kRemoveGridId = 1179, kPlayId = 1180,
    };
    static constexpr int kStrGuitar = 16973, kStrDeleteGroup = 16975, kStrDeleteChord = 16976, kStrImportFilter = 16977,
                         kStrImportProgress = 16978, kStrImportTitle = 17336, kStrOutOfMemory = 17146;
    // The open strings from the lowest: E2 A2 D3 G3 B3 E4.
    static constexpr int kOpenStrings[6] = {40, 45, 50, 55, 59, 64};
    static constexpr int kPlayStepMs = 166, kPlayHoldMs = 1000;

    // The time field reads and writes in the song's measures: the given song, else the track's. It
    // is the active song while the dialog lives.
    CChordPropsDlg(const CEvent& chord, CTrack* audition, QWidget* parent = nullptr, CSeq* song = nullptr);
    ~CChordPropsDlg() override;

    CEvent& Chord() { return m_chord; }
    CPropTime m_time{0, 0, 0x7FFFFFFF};

    void FillGroupList();
    void FillNameList();
    void UpdateButtons(int from, bool typing);
    void OnSelChangeName();
    void OnSelChangeGroup();
    void OnEditChangeName();
    void OnEditChangeGroup();
    void OnSave();
    void OnDelete();
    void OnImport();
    void OnNewGrid();
    void OnRemoveGrid();
    // Sounds the six strings 166 ms apart and stops them 1000 ms after the last; a chord of
    // another string count beeps.
    void OnPlay();
    bool IsPlaying() const { return m_playStep >= 0; }
    // The finger the grid places: 1..4, 5 the thumb, 0 open, -1 muted.
    int GetFinger() const;

    QComboBox* GetNameBox() const { return m_name; }
    QComboBox* GetGroupBox() const { return m_group; }
    CChordGridControl* GetGrid() const { return m_grid; }
    QPushButton* GetButton(int id) const;
    CStream* GetGroupClip() const { return m_groupClip; }

    // How Import asks for a file (tests answer it): the path, empty on Cancel.
    static std::function<QString(QWidget*, const QString& folder)>& ImportFileChooser();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool SaveLibrary();
    void ApplyLibraryChord(int index);
    void Sound(int string, bool on);
    void PlayStep();
    void StopPlaying();

    CEvent m_chord;
    CTrack* m_audition;
    CSeq* m_previousActiveSong;
    CStream* m_groupClip = nullptr;
    QString m_nameText;
    QString m_groupText;
    bool m_groupFocus = false;
    bool m_inEdit = false;
    QComboBox* m_name = nullptr;
    QComboBox* m_group = nullptr;
    QLabel* m_fingerLabel = nullptr;
    QRadioButton* m_fingers[7] = {};
    CChordGridControl* m_grid = nullptr;
    bool m_highlights[6] = {};
    QTimer m_playTimer;
    int m_playStep = -1;
};

// The dialog on a copy of the chord of the track (the library read first when it is not yet); on
// OK the chord takes the copy and the dialog's time: true.
bool RunChordPropsDialog(CEvent& chord, CTrack* track, QWidget* parent);
