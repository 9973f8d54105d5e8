// "New Project File": the templates of the template folder, the play-list set and the panel,
// "Normal" chosen first.
#pragma once

#include "ui/GenDialog.h"

class QListWidget;

class CFileNewDlg : public CGenDialog {
public:
    enum { kTemplateId = 341, IDC_TEMPLATES = 1488 };
    // "-- KSP program --": a new program in the KSP editor.
    static constexpr int kNewKspProgramText = 16468;

    explicit CFileNewDlg(QWidget* parent);
    // A template's name, "-- Play List set --", "-- Panelcraft panel --", or empty.
    const QString& GetChosen() const { return m_chosen; }
    QListWidget* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QListWidget* m_list = nullptr;
    QString m_chosen;
};
