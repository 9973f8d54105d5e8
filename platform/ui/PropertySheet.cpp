// Property sheet base.
#include "platform/ui/PropertySheet.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/PropertyPage.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

// Runs a set of pages under one tab bar and carries their values through OK, Apply and Cancel.
// OnInitDialog sizes the sheet from its pages, so they should be added before it runs; a later
// page gets a tab but no resize. A tab click goes through SetActivePage, which asks the old page
// to store its values, and then ShowPage, which moves m_active. The pages are weak pointers that
// turn null when their owner deletes them, hence the null checks in the loops.
CPropertySheet::CPropertySheet(const QString& title, QWidget* parent, int startPage)
    : CDialog(0, parent), m_nStartPage(startPage), m_title(title)
{
    setWindowTitle(title);
}

CPropertySheet::~CPropertySheet()
{
    // Qt deletes a widget's children with it. Pages became children in ShowPage, so they are
    // detached here to leave their deletion to their owner.
    for (const auto& p : m_pages)
        if (p && p->parent() == this)
            p->setParent(nullptr);
}

void CPropertySheet::SetTitle(const QString& title)
{
    m_title = title;
    setWindowTitle(title);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_pTabs)
        m_pTabs->addTab(page->GetTitle());
}

// An index out of range gives null, including the -1 that m_active holds while no page is shown,
// so GetActivePage needs no check of its own.
CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].data() : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return static_cast<int>(i);
    return -1;
}

bool CPropertySheet::OnInitDialog()
{
    const int b = CInterfaceFont::BaseUnitX(), v = CInterfaceFont::BaseUnitY();
    const int margin = b * 7 / 4;
    int pw = 0, ph = 0;
    for (CPropertyPage* p : m_pages) {
        if (!p)
            continue;
        pw = std::max(pw, p->width());
        ph = std::max(ph, p->height());
    }
    m_pTabs = new QTabBar(this);
    SetDlgCtrlID(m_pTabs, kTabControlId);
    m_pTabs->setDrawBase(true);
    // A deleted page still gets an empty tab, which keeps tab indexes equal to page indexes.
    for (CPropertyPage* p : m_pages)
        m_pTabs->addTab(p ? p->GetTitle() : QString());
    m_pTabs->show();
    const int tabH = m_pTabs->sizeHint().height();
    m_pTabs->setGeometry(margin, margin, pw + 4, tabH);
    m_pageRect = CRect(margin + 2, margin + tabH + 2, margin + 2 + pw, margin + tabH + 2 + ph);

    // The button row under the pages: OK, Cancel, Apply, Help from the left of the right edge.
    const int bw = b * 50 / 4, bh = v * 14 / 8 + 2, gap = b * 4 / 4;
    const int rowTop = m_pageRect.bottom + margin;
    std::vector<std::pair<int, QString>> buttons = {{IDOK, tr("OK")}, {IDCANCEL, tr("Cancel")}};
    if (!m_bNoApply)
        buttons.push_back({ID_APPLY_NOW, tr("&Apply")});
    if (m_bHasHelp)
        buttons.push_back({IDHELP, tr("Help")});
    const int right = m_pageRect.right + 2;
    // The row ends flush with the right edge. With three buttons of 75, gaps of 6 and right at
    // 400, x starts at 400 - 243 + 6 = 163 and the last button spans 325 to 400.
    int x = right - static_cast<int>(buttons.size()) * (bw + gap) + gap;
    for (const auto& [id, text] : buttons) {
        AddButton(id, text, CRect(x, rowTop, x + bw, rowTop + bh), id == IDOK);
        x += bw + gap;
    }
    resize(right + margin, rowTop + bh + margin);

    QObject::connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index == m_active)
            return;
        // The tab bar has already switched when its signal arrives, so a refusal must move it back
        // to the page still shown.
        if (!SetActivePage(index)) {
            const QSignalBlocker block(m_pTabs);
            m_pTabs->setCurrentIndex(m_active);
            return;
        }
        OnNotify(kTabControlId, TCN_SELCHANGE, m_pTabs);
    });
    const int start = std::clamp(m_nStartPage, 0, std::max(0, GetPageCount() - 1));
    {
        // Unblocked, a start index other than 0 would run the handler above and show the page, and
        // the ShowPage call below would then activate it a second time.
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(start);
    }
    ShowPage(start);
    return true;
}

void CPropertySheet::ShowPage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    if (CPropertyPage* old = GetActivePage(); old && old != page)
        old->hide();
    if (page->parentWidget() != this) {
        page->setParent(this, Qt::Widget);
        page->setGeometry(m_pageRect.ToQRect());
    }
    // Set before the page's own code runs, so that code sees itself as the active page.
    m_active = index;
    page->EnsureInitialized();
    page->show();
    page->OnSetActive();
}

bool CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return false;
    if (index == m_active)
        return true;
    if (CPropertyPage* cur = GetActivePage(); cur && !cur->OnKillActive())
        return false;
    ShowPage(index);
    // Needed when the change came from code and not from a tab click; the bar then still marks the
    // old page.
    if (m_pTabs && m_pTabs->currentIndex() != index) {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    return true;
}

bool CPropertySheet::ApplyAll()
{
    // Only the active page can hold values not yet stored, since the others stored theirs when
    // they were left. Pages before a refusing one in the loop stay applied.
    if (CPropertyPage* cur = GetActivePage(); cur && !cur->OnKillActive())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = GetPage(i);
        if (!p || !p->IsInitialized())
            continue;
        if (!p->OnApply()) {
            SetActivePage(i);
            return false;
        }
    }
    return true;
}

bool CPropertySheet::OnNotify(int, int, QWidget*)
{
    return false;
}

bool CPropertySheet::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code != BN_CLICKED)
        return CDialog::OnCommand(id, code, ctrl);
    switch (id) {
    case IDOK:
        if (ApplyAll())
            EndDialog(IDOK);
        return true;
    case IDCANCEL:
        for (CPropertyPage* p : m_pages)
            if (p && p->IsInitialized())
                p->OnReset();
        EndDialog(IDCANCEL);
        return true;
    case ID_APPLY_NOW:
        ApplyAll();
        return true;
    default:
        return false;
    }
}

void CPropertySheet::OnDestroy()
{
    for (CPropertyPage* p : m_pages) {
        if (!p)
            continue;
        if (p->IsInitialized())
            p->EndDialog(IDCANCEL);
        p->m_bFirstSetActive = true;
        p->hide();
    }
    // Pages stay as children for the next showing, while the tab bar and buttons go, as
    // OnInitDialog makes new ones. deleteLater waits for the event loop, so a button whose click
    // closed the sheet outlives its own handler.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* page = dynamic_cast<CPropertyPage*>(w); page && GetPageIndex(page) >= 0)
            continue;
        w->hide();
        w->deleteLater();
    }
    m_pTabs = nullptr;
    m_active = -1;
    CDialog::OnDestroy();
}
