// The dialog in which the user sets a plug-in up before it is applied: the plug-in's parameters
// on our generic page, the preset row when the plug-in can save its state (factory and user
// presets), the Mixing tab for audio effects, and OK, Cancel, Audition and Help in a column at
// the right. Reopened for the same plug-in in the same run it shows the last preset and tab.
#pragma once

#include "platform/ui/PersistStream.h"
#include "plugins/ui/MixingPropPage.h"
#include "ui/GenDialog.h"
#include "ui/PresetStore.h"

#include <memory>
#include <vector>

class CCmdPlugIn;
class CCommand;
class CPlugInObject;
class CPlugInObjectStream;
class CPlugInParamPage;
class CPropertyPage;
class CTunemillDoc;
class QComboBox;
class QPushButton;
class QTabBar;

class CPlugInDlg : public CGenDialog, public IAdviseNewPreset {
public:
    enum EIds {
        kTemplateId = 327,
        kPresetLabelId = 1447,
        kPresetComboId = 1448,
        kSaveId = 1449,
        kDeleteId = 1450,
        kTabsId = 1451,
        kAuditionId = 1452,
        kHelpId = 57670,
    };

    // command: the plug-in's command, which owns the object; its class id names the presets and
    // its mixing values are set on OK.
    CPlugInDlg(CTunemillDoc* doc, CCmdPlugIn& command, const QString& title, QWidget* parent);
    ~CPlugInDlg() override;

    void OnNewPreset() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // Test access.
    QTabBar* GetTabs() const { return m_pTabs; }
    int GetCurrentTab() const { return m_current; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPlugInParamPage* GetParamPage() const { return m_pParams; }
    CMixingPropPage* GetMixingPage() const { return m_pMixing.get(); }
    CPresetStore* GetPresetStore() const { return m_pPresets.get(); }
    MixingTabProps& GetMixingProps() { return m_mixing; }
    bool IsAuditioning() const { return m_bAuditioning; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Layout();
    void ShowTab(int index);
    void OnTabChange(int index);
    void OnAudition();
    void SetAuditionState(bool on);
    void OnHelp();

    CTunemillDoc* m_pDoc;
    CCmdPlugIn& m_command;
    CPlugInObject* m_pObject;
    QString m_title;
    MixingTabProps m_mixing;
    std::unique_ptr<CPlugInObjectStream> m_pStream;
    std::unique_ptr<CPresetStore> m_pPresets;
    std::vector<CPropertyPage*> m_pages;
    CPlugInParamPage* m_pParams = nullptr;
    std::unique_ptr<CMixingPropPage> m_pMixing;
    QTabBar* m_pTabs = nullptr;
    QComboBox* m_pCombo = nullptr;
    QPushButton* m_pAudition = nullptr;
    QString m_auditionText;
    int m_current = -1;
    QRect m_pageRect;
    bool m_bAuditioning = false;
};

// Runs the dialog for the command (the plug-in windows' host does this); true on OK.
bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc* doc, QWidget* parent);
