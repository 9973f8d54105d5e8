// A property sheet: pages under a row of tabs, with OK, Cancel, Apply and Help. Pages are created
// when first shown; OK applies every page that was shown, Cancel resets them.
#pragma once

#include "platform/ui/Dialog.h"

#include <QPointer>
#include <vector>

class CPropertyPage;
class QTabBar;

// Tab-control notification codes.
enum ETabNotify { TCN_SELCHANGE = -551, TCN_SELCHANGING = -552 };
constexpr int kTabControlId = 12320;

class CPropertySheet : public CDialog {
public:
    CPropertySheet(const QString& title, QWidget* parent, int startPage);
    // The pages belong to their owner: they are handed back, not deleted.
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);  // not owned
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    int GetActiveIndex() const { return m_active; }
    int GetPageIndex(const CPropertyPage* page) const;
    // False when the current page refuses to be left.
    bool SetActivePage(int index);
    QTabBar* GetTabControl() const { return m_pTabs; }
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);

    bool m_bHasHelp = false;
    bool m_bNoApply = false;
    int m_nStartPage;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    // Notifications from the sheet's children (the tab control's selection changes).
    virtual bool OnNotify(int id, int code, QWidget* ctrl);
    // The sheet's window goes: its pages are closed and the controls it made are dropped, so that
    // the sheet can be shown again.
    void OnDestroy() override;
    // Applies every created page; false (and that page active) when one refuses.
    bool ApplyAll();
    // The rectangle the pages occupy.
    CRect m_pageRect;

private:
    void ShowPage(int index);

    QString m_title;
    std::vector<QPointer<CPropertyPage>> m_pages;
    QTabBar* m_pTabs = nullptr;
    int m_active = -1;
};
