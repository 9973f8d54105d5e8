// The modeless percent box: a bar that fills from the left with "NN% done" written across it,
// inverted where the fill has passed, and an optional Cancel. Long operations drive it through
// UpdatePercentDoneDlg; while it is up the main frame is in its modal state.
#pragma once

#include "platform/ui/Dialog.h"

enum { IDC_PERCENT_BAR = 1276, IDS_PERCENT_DONE = 16723 };

class CPercentDoneDlg : public CDialog {
public:
    static constexpr int kTemplateId = 272;

    CPercentDoneDlg(const QString& caption, bool cancelAllowed, QWidget* parent);
    ~CPercentDoneDlg() override;

    // total 0 destroys the window. Otherwise draws the percent (clamped into 0..100) and handles
    // every queued message; answers the cancelled flag, or 0 once the window is gone.
    int SetProgress(int64_t done, int64_t total);
    int GetPercent() const { return m_percent; }
    bool IsCancelled() const { return m_bCancelled; }
    bool IsGone() const { return m_bGone; }
    // The box's height without its Cancel row.
    int CancelRowHeight() const;

    // Paints the bar on the bar control's area.
    void DrawBar(CDC& dc, const CRect& area) const;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    QString m_caption;
    bool m_bCancelAllowed;
    bool m_bCancelled = false;
    int m_percent = 0;
    int m_percentDrawn = -1;
    COLORREF m_barColor = 0;
    COLORREF m_textColor = 0;
    QWidget* m_pBar = nullptr;
    bool m_bGone = false;
};

// total != 0: opens the box on the first call and shows the progress; 1 to go on, 0 when the user
// cancelled (or the box could not be opened). total 0: closes the box; 1. Without a parent the
// main window is the parent.
int UpdatePercentDoneDlg(QWidget* parent, int64_t done, int64_t total, const QString& caption, bool cancelAllowed);
CPercentDoneDlg* GetPercentDoneDlg();
