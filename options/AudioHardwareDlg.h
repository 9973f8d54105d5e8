// "Audio Hardware": the device layers the audio engine can open, by description; OK stores the
// chosen one under "AudExtDLL", which the engine opens at the next start. OK stays disabled while
// nothing is selected (a stored choice that matches no listed layer selects none).
#pragma once

#include "ui/GenDialog.h"

#include <string>
#include <vector>

class QListWidget;

// A description ending in " driver for Tunemill Velluma" (and longer than it) is shown without
// that ending; the match is case-sensitive.
std::string CutDriverDescription(const std::string& description);

class CAudioHardwareDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 219, kListId = 1144 };

    explicit CAudioHardwareDlg(QWidget* parent);

    QListWidget* GetList() const { return m_list; }
    // The name of each listed layer, in list order.
    const std::vector<std::string>& GetPaths() const { return m_paths; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateOk();

    QListWidget* m_list = nullptr;
    std::vector<std::string> m_paths;
    int m_storedIndex = -1;
};
