// The start-up dialog: picture buttons to open a project, open a recent one, create a new one or
// get help, and whether it shows at start ("ShowQuickStart" in the settings key, default on).
// Every request to the main window is posted after the dialog's own OK, so the dialog has closed
// before the main window acts.
#pragma once

#include "ui/GenDialog.h"

class QComboBox;

enum EQuickStartIds {
    IDC_QS_OPEN = 1333, IDC_QS_NEW = 1334, IDC_QS_RECENT = 1335, IDC_QS_HELP = 1336, IDC_QS_RECENT_LIST = 1623,
    IDC_QS_SHOW_AT_START = 1230,
    kQuickStartHelpContext = 97802,
};

class CQuickStartDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 277;
    explicit CQuickStartDlg(QWidget* parent);

    // The stored "show at start" setting.
    static bool ShowAtStart();
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void PostOkThen(std::function<void()> request);

    QComboBox* m_pRecent;
    int m_bShowAtStart;
    QStringList m_recent;
};
