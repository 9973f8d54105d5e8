// The two action sections of "Widget Properties": the kinds of action in combo order, which
// fields each shows with which labels and name lists, how a chosen name becomes a number, and how
// the texts are checked and applied to the widget's action.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class CAction;
class CComboBox;
class CDialog;
class CPanel;
class CWidget;
class QComboBox;
class QLabel;
class QLineEdit;

// One row of the kind table.
struct SActionKindRow {
    int32_t code;
    int nameId;
    bool channel;
    int firstLabelId;   // 0: no first field
    int secondLabelId;  // 0: no second field
    int textLabelId;    // the multi-line text instead of the first field
    int listLabelId;    // the list combo instead of the first field
};
extern const SActionKindRow kActionKindRows[16];
// The row of an action kind; 0 ("<same as above>") when none matches.
int ActionKindRow(int32_t code);

enum : int { kStrTrackParamFirst = 29153, kTrackParamCount = 11 };

// One section's working state and controls.
class CActionSection : public QObject {
public:
    // Makes the section's controls in the dialog at (x, y): primary (9045...) or return (9049...).
    CActionSection(CDialog* dialog, bool primary, int x, int y);
    ~CActionSection() override;

    // Reads the action; the widget's track names the instrument of the lists.
    void Read(CAction& action, CPanel* panel, CWidget* widget);
    // Fills the controls for the current kind (again after a track change).
    void Show();
    // 0, or the failing field: 1 kind, 2 channel, 3 first, 4 second. The check runs on action.
    int Check(CAction& action);
    // CAction::Set with the section's texts; a Binding takes the verb chosen in the host's list.
    int Apply(CAction& action);
    // The control a Check result names.
    int ControlOf(int field) const;
    // The track the name lists come from; -1 for none.
    void SetTrack(int trackIndex) { m_track = trackIndex; }

    int32_t GetKindCode() const { return kActionKindRows[m_row].code; }
    int GetRow() const { return m_row; }
    const std::string& GetFirstText() const { return m_first; }
    const std::string& GetSecondText() const { return m_second; }

private:
    void FillNames(QComboBox* combo, int which, const std::string& text);
    void OnKind(int index);
    void OnCombo(int which);
    // The numbers behind the entries of a name list in the first (1) or second (2) combo.
    std::vector<int>& Numbers(int which) { return which == 1 ? m_firstNumbers : m_secondNumbers; }
    // The host reads the list back: into m_verb (chosen), or only to give up the entries.
    void ReadVerbs(bool chosen);

    CDialog* m_dialog;
    bool m_primary;
    CPanel* m_panel = nullptr;
    CWidget* m_widget = nullptr;
    int m_track = -1;
    int m_row = 1;
    std::string m_channel, m_first, m_second, m_text;
    uint32_t m_verb = 0;
    int32_t m_param = 0;
    int m_variables = 0;
    std::vector<int> m_firstNumbers, m_secondNumbers;
    bool m_filling = false;
    QComboBox *m_kind, *m_chan, *m_firstCombo, *m_secondCombo;
    // Track parameters, or the host's binding verbs (the host's list type).
    QPointer<CComboBox> m_list;
    bool m_verbsFilled = false;
    QLineEdit* m_textEdit;
    QLabel *m_chanLabel, *m_firstLabel, *m_secondLabel;
};
