// "Module Manager": which strips the console shows. One checkable row per strip in the console's
// order; the toggle buttons select (then deselect) every row of a kind, and the space bar checks
// the selected rows, or unchecks them when all are checked.
#pragma once

#include "ui/GenDialog.h"

#include <QString>
#include <array>
#include <vector>

class QListWidget;

class CModuleManagerDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 391;
    enum { kListId = 1612, kToggleMidiId = 1737, kToggleAudioId = 1738, kToggleAuxId = 1739, kToggleMainsId = 1740 };
    struct SRow {
        QString name;
        int kind = 0;
        bool visible = true;
    };

    CModuleManagerDlg(std::vector<SRow> rows, QWidget* parent);
    // After OK: each row's check as its visible flag.
    const std::vector<SRow>& GetRows() const { return m_rows; }
    QListWidget* GetList() const { return m_list; }
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SelectKind(int kind, size_t button);

    std::vector<SRow> m_rows;
    QListWidget* m_list = nullptr;
    // Each button selects on its first press and deselects on the next.
    std::array<bool, 4> m_select{true, true, true, true};
};
