// "Import Instrument Definitions": picks which instruments of a definition file to import.
#pragma once

#include "ui/GenDialog.h"

#include <string>
#include <vector>

class QListWidget;

class CImportInstrumentsDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 952, kListId = 8801 };

    // The names offered; after OK, the names chosen, in list order.
    CImportInstrumentsDlg(std::vector<std::string>* names, QWidget* parent);

    QListWidget* List() const { return m_pList; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateOk();

    std::vector<std::string>* m_pNames;
    QListWidget* m_pList;
};
