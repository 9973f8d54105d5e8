// A page of a property sheet: a dialog shown inside the sheet, activated and deactivated as the
// user changes tabs, applied on OK and reset on Cancel.
#pragma once

#include "platform/ui/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    CPropertyPage(int templateId, const QString& caption);

    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    CPropertySheet* GetSheet() const { return m_pSheet; }

    // Becoming the active page; after the first time the controls are filled again.
    virtual bool OnSetActive();
    // Leaving the page: its values are validated and stored; false keeps it active.
    virtual bool OnKillActive();
    // The sheet's OK or Apply: true when the page's values were accepted.
    virtual bool OnApply();
    // The sheet's Cancel.
    virtual void OnReset();

protected:
    // A page has no OK or Cancel of its own: these are the sheet's notifications.
    void OnOK() override {}
    void OnCancel() override {}
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class CPropertySheet;
    QString m_title;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
};
