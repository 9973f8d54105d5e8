// "Group Properties": the kind of one control group and, for a custom group, each member's start
// and end. The members are edited as copies; OK takes every member out, gives it its copy's
// start, end and value, sets the kind and lets it join again (a change between absolute and
// relative only sets the kind, which refits the members).
#pragma once

#include "console/ConsoleGroup.h"
#include "ui/GenDialog.h"

#include <QString>
#include <vector>

class CConsoleControl;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CGroupPropertiesDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 385;
    enum {
        kAbsoluteId = 1596, kRelativeId = 1597, kCustomId = 1598, kListId = 1599, kStartId = 1600, kEndId = 1601,
        kSwapId = 1602,
    };
    struct SMember {
        float value = 0;
        float start = 0;
        float end = 0;
        CConsoleControl* control = nullptr;
    };

    CGroupPropertiesDlg(CConsoleGroupMgr* group, QWidget* parent);
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // For tests: the copies, the chosen kind, a row's text ("%s\t%d\t%d") and the tab stops.
    const std::vector<SMember>& GetMembers() const { return m_members; }
    CConsoleGroupMgr::EGroupType GetChosenType() const { return m_type; }
    QString RowText(int row) const;
    int GetSelectedRow() const { return m_selected; }
    void SelectRow(int row);
    QTreeWidget* GetList() const { return m_list; }
    // The list's two tab stops in dialog units, from the 52-letter width of the dialog's font.
    static std::pair<int, int> TabStops(int listWidthPixels, int letters52Width);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SetType(CConsoleGroupMgr::EGroupType type);
    void FillList();
    void WriteRow(int row);
    // The edits' values into the selected copy; false when one is not a number in 0-127.
    bool CommitEdits();
    void ShowSelected();
    void OnSwap();

    CConsoleGroupMgr* m_group;
    std::vector<SMember> m_members;
    CConsoleGroupMgr::EGroupType m_type = CConsoleGroupMgr::groupAbsolute;
    int m_selected = -1;
    bool m_pending = false;
    bool m_filling = false;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QPushButton* m_swap = nullptr;
    QRadioButton* m_radios[3] = {};
};
