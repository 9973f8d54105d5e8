// "Tip of the Day": one tip of the tip file at every start (shown when "StartUp" is set) and on
// request; the next start goes on after the last tip read ("FilePos" under "Tip").
#pragma once

#include "app/TipFile.h"
#include "ui/GenDialog.h"

#include <QString>

class CTipDlg : public CGenDialog {
public:
    enum { kTemplateId = 142, IDC_BULB = 1458, IDC_TIPSTRING = 1459, IDC_STARTUP = 1460, IDC_NEXTTIP = 1461 };

    // Opens the tip file and reads the next tip.
    explicit CTipDlg(QWidget* parent);
    // Keeps the position for the next tip.
    ~CTipDlg() override;

    bool ShowAtStartup() const { return m_bStartup; }
    const QString& GetTip() const { return m_strTip; }
    void ReadNextTip();

    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // The tip file's name, found in the program-data and share folders.
    static std::string TipFilePath();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool OnEraseBkgnd(CDC& dc) override;

private:
    bool m_bStartup = true;
    QString m_strTip;
    CTipFile m_file;
};
