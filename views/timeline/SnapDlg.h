// The "Snap to Grid" dialog: a standard duration picked from the list or a number of ticks typed,
// and whether drags move to or by the grid.
#pragma once

#include "ui/GenDialog.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

class CSnapDlg : public CGenDialog {
public:
    enum { kTemplateId = 286, kComboId = 1252, kMoveToId = 1751, kMoveById = 1752 };

    // first, last: list indexes of the standard values (-1: from the first, to the last);
    // moveMode may be null (the radio buttons are then disabled).
    CSnapDlg(int grid, bool offerNone, bool offerEvents, int timebase, int first, int last, int* moveMode,
             QWidget* parent);

    int GetGrid() const { return m_grid; }
    QLineEdit* GetEdit() const { return m_edit; }
    QListWidget* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool HasExtraFirst() const { return m_offerNone || m_offerEvents; }

    int m_grid;
    bool m_offerNone;
    bool m_offerEvents;
    int m_timebase;
    int m_first;
    int m_last;
    int* m_moveMode;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    QRadioButton* m_moveTo = nullptr;
    QRadioButton* m_moveBy = nullptr;
};
