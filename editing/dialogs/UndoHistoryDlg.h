// Edit > History: the undo steps from the newest down to "<start>", the maximum number of steps,
// and Clear. OK steps the history to the chosen line (ShowUndoHistoryDialog).
#pragma once

#include "ui/GenDialog.h"
#include "props/PropInt.h"

class CUndoHistory;
class QListWidget;

class CUndoHistoryDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 204;
    enum EIds { kListId = 1065, kClearId = 1066, kMaximumId = 1675 };

    CUndoHistoryDlg(const CUndoHistory& history, QWidget* parent);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // The dialog's answers after OK.
    CPropInt m_maximum;
    int m_line = 0;
    bool m_clear = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QListWidget* m_list;
    int m_startLine;
};

// Runs the dialog on the history and applies what OK chose; false on Cancel.
bool ShowUndoHistoryDialog(CUndoHistory& history, QWidget* parent);
