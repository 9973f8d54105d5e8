// The panels' dialog framework on the program's dialog base: a dialog's controls are bound to the
// caller's values through field records. Opening fills the controls from the records; numeric
// edits take only the characters their kind allows and step with the keypad's + and -, with
// [ and ] and with a spin beside them; OK reads every field first and stores nothing unless all
// read, naming the failing field's rule in a warning and selecting its text. A dialog that needs
// more derives from it (its "hook") and passes on what it does not handle.
#pragma once

#include "panels/dialogs/FieldValue.h"
#include "platform/ui/Dialog.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CProperty;
class CPropEditCtrl;
class CSeq;
class QListWidget;

// One bound control.
struct SPanelDlgItem {
    int id = 0;
    int kind = kFieldText;
    // Numbers, check state (0/1), the radio index, the chosen track index.
    int32_t value = 0;
    // Kinds 0 and 19: the caller's text.
    std::string* text = nullptr;
    // Kind 16: the chosen track indexes.
    std::set<int>* tracks = nullptr;
    // The range; text kinds: hi is the buffer size (hi - 1 characters); kind 5: lo is the key;
    // kind 15: lo nonzero shows a list box, hi 1 a leading "<none>"; kind 18: the button ids.
    int lo = 0;
    int hi = 0;
    // Kind 20: the caller's system-exclusive message (hi is its largest size in bytes).
    std::vector<uint8_t>* bytes = nullptr;
};

enum : int {
    kPanelDlgHelpId = 9162,
    kPanelDlgHelpCommand = 57670,
    kPanelDlgFromId = 9159,
    kPanelDlgThruId = 9160,
    kStrPanelOutOfMemory = 29001,
    kStrPanelNumberRange = 29023,
    kStrPanelUnsignedRange = 29024,
    kStrPanelBadPitch = 29025,
    kStrPanelTryAgain = 29026,
    kStrPanelInvalidValue = 29030,
    kStrPanelTrackNone = 29086,
    kStrPanelTrackBlank = 29083,
    kStrPanelFromThru = 29255,
    kStrPanelOkText = 29069,
    kStrPanelCancelText = 29070,
    kStrPanelHelpText = 29071,
};

class CPanelDialog : public CDialog {
public:
    // The song names the tracks of track lists and converts the time kinds while the dialog runs.
    CPanelDialog(int templateId, QWidget* parent, CSeq* song, std::vector<SPanelDlgItem> items);
    ~CPanelDialog() override;

    // Runs the dialog modally: IDOK after a valid OK (the records then hold the values), else 0.
    int Run();

    std::vector<SPanelDlgItem>& Items() { return m_items; }
    SPanelDlgItem* FindItem(int id);
    CSeq* GetSong() const { return m_song; }

    // A list of the song's 256 tracks for kinds 15 and 16.
    QListWidget* AddTrackList(int id, const CRect& r, bool multiple);
    // Writes a record's value into its edit again.
    void RewriteField(int id);
    // The warning of a failing field: its kind's rule, a line break and "Please try again.".
    static QString FieldRule(const SPanelDlgItem& item);
    // Focuses a control with all its text selected, as after a failed check (posted).
    void FocusAndSelect(int id);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // The dialog's own checks on OK, before the fields are read; false keeps it open.
    virtual bool CheckOwnFields() { return true; }
    // Reads one field without storing it: false when it does not read (a system-exclusive field
    // then leaves its own warning in message).
    bool ReadField(const SPanelDlgItem& item, SPanelDlgItem* out, std::string* message = nullptr);
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FillField(SPanelDlgItem& item);
    void FillTrackList(SPanelDlgItem& item, QWidget* ctrl);

    CSeq* m_song;
    std::vector<SPanelDlgItem> m_items;
    // The edits' values; the edit controls go first.
    std::vector<std::unique_ptr<CProperty>> m_props;
    std::vector<std::unique_ptr<CPropEditCtrl>> m_edits;
};

// A one-field dialog: the prompt, an edit sized to the kind, OK, Cancel and Help. IDOK with the
// value stored; 0 for a kind it does not offer.
int PanelInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt, int kind,
                  int32_t* value, int lo, int hi);
int PanelInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt, std::string* text,
                  int hi);
// A system-exclusive message of at most hi bytes, typed as hexadecimal bytes ("F0 7D 01 F7").
int PanelInputBox(CSeq* song, QWidget* parent, const QString& caption, const QString& prompt,
                  std::vector<uint8_t>* bytes, int hi);
