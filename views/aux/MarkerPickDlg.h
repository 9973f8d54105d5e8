// "Markers": picks a time for a time field (F5 in the field): nine fixed rows (Now, the song's
// beginning and end, the selection's from and thru, the punch and loop points) followed by the
// song's markers, each row with its SMPTE time, lock, measure:beat:tick time and text. OK or a
// double-click takes the selected row's time; OK without a row picks -1.
#pragma once

#include "ui/GenDialog.h"

#include <QString>
#include <cstdint>
#include <vector>

class CSeq;
class QListView;

class CMarkerPickDlg : public CGenDialog {
public:
    enum { kTemplateId = 259, kListId = 1268, kLabelId = 1699 };
    struct SRow {
        QString text;
        int32_t tick;
        bool locked;
    };

    CMarkerPickDlg(CSeq* song, QWidget* parent = nullptr);

    const std::vector<SRow>& GetRows() const { return m_rows; }
    QListView* GetList() const { return m_list; }
    // The picked row's time in ticks; -1 until OK, and after OK without a selected row.
    int GetPickedTime() const { return m_picked; }

protected:
    void OnOK() override;

private:
    void FillRows();

    CSeq* m_song;
    std::vector<SRow> m_rows;
    QListView* m_list = nullptr;
    int m_picked = -1;
};
