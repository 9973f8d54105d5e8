// "Staff View Layout": per track shown, its clef, a treble/bass grand staff with its split pitch,
// or a percussion staff with its notation key; for the view the beam-rests, pedal and chord-grid
// switches and the six text fonts. Clef, split, percussion and font changes are made at once on
// the view's staves and the tracks' stored settings, and stay whatever the dialog answers; the
// switches are the caller's to keep on OK.
#pragma once

#include "props/PropPitch.h"
#include "ui/GenDialog.h"

#include <functional>

class CStaffView;
class CTrack;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
struct StaffInfo;

class CStaffLayoutDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 368, kTrackListId = 1586, kClefId = 1587, kSplitId = 1588, kPercussionId = 1589,
        kBeamRestsId = 1590, kPedalId = 1591, kChordGridsId = 1592, kFontButtonId = 1593, kFontChoiceId = 1594,
    };
    enum EClefChoice { Treble, Bass, TrebleBass, Alto, Tenor, OctaveTreble, Percussion, PercussionLine, ClefChoiceCount };
    static constexpr int kStrTooManyStaves = 16584;

    CStaffLayoutDlg(CStaffView* view, QWidget* parent = nullptr);

    // The switches, exchanged with the check boxes.
    int m_beamRests = 0;
    int m_showPedal = 0;
    int m_showChordGrids = 0;

    // A clef choice for a track entry (the entry is shown again afterwards).
    void ApplyClef(int entry, int choice);
    // The split field's value taken for the selected grand staff (0 counts as 1).
    void ApplySplit();
    // The percussion key of the selected track in its sheet; a sheet not ended with OK leaves
    // the bindings as they were.
    void EditPercussion();
    // The font chosen in the font box, from the font dialog.
    void SetFont();
    void ShowTrackStaff();

    QListWidget* GetTrackList() const { return m_tracks; }
    QComboBox* GetClefBox() const { return m_clef; }
    QComboBox* GetFontBox() const { return m_fontChoice; }
    QLineEdit* GetSplitEdit() const { return m_split; }
    QPushButton* GetPercussionButton() const { return m_percussion; }

    // How the percussion sheet and the font dialog run (tests answer them): the sheet gets the
    // track and a copy of its first staff and answers IDOK or not; the font dialog gets the font
    // and answers whether it was chosen.
    static std::function<int(CStaffView*, CTrack*, const StaffInfo&, QWidget*)>& PercussionSheetRunner();
    static std::function<bool(QFont&, QWidget*)>& FontDialogRunner();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CTrack* TrackOfEntry(int entry) const;
    int SelectedEntry() const;
    void MarkModified();

    CStaffView* m_view;
    CPropPitch m_pitch{60, 0};
    QListWidget* m_tracks = nullptr;
    QComboBox* m_clef = nullptr;
    QLineEdit* m_split = nullptr;
    QPushButton* m_percussion = nullptr;
    QCheckBox* m_checks[3] = {};
    QComboBox* m_fontChoice = nullptr;
};

// The percussion sheet the layout dialog opens when none is installed: the bindings page in a
// sheet of its own.
int RunPercussionSheet(CStaffView* view, CTrack* track, const StaffInfo& staff, QWidget* parent);
