// Property sheet of the program's own pages.
#include "ui/GenPropertySheet.h"

#include "platform/ui/InterfaceFont.h"
#include "ui/DialogLook.h"
#include "ui/GenPropertyPage.h"
#include "ui/PresetStore.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

namespace {
// Lays out a sheet of pages once, at initialisation, and then runs its preset row and Audition
// button. The measured page rectangle stays in m_pageRect, and PostPlacePage applies it again
// after page changes. OnCommand passes the preset row's commands to the preset store and the
// audition click to Audition, which disables everything but a Stop button until the command
// returns. Whether the transport plays, and how to stop it, comes from two hooks shared by all
// sheets; while they are unset, nothing counts as playing and stopping does nothing.
std::function<bool()>& PlayingHook()
{
    // A function-local static is built at its first use, so the hook can be set or asked during
    // start-up whatever the order in which other statics are initialised.
    static std::function<bool()> f;
    return f;
}
std::function<void()>& StopHook()
{
    static std::function<void()> f;
    return f;
}
}  // namespace

void CGenPropertySheet::SetTransportHooks(std::function<bool()> isPlaying, std::function<void()> stop)
{
    PlayingHook() = std::move(isPlaying);
    StopHook() = std::move(stop);
}

bool CGenPropertySheet::IsTransportPlaying()
{
    return PlayingHook() && PlayingHook()();
}

void CGenPropertySheet::StopTransport()
{
    if (StopHook())
        StopHook()();
}

CGenPropertySheet::CGenPropertySheet(CTunemillDoc* document, const uint8_t* family, IAuditionCommand* command,
                                     const QString* title, QWidget* parent, int startPage)
    : CPropertySheet(title ? *title : QString(), parent, startPage), m_pDoc(document), m_pFamily(family),
      m_pCommand(command)
{
    m_bNoApply = true;
    m_bHasHelp = true;
}

CGenPropertySheet::~CGenPropertySheet() = default;

bool CGenPropertySheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    const int b = CInterfaceFont::BaseUnitX(), v = CInterfaceFont::BaseUnitY();
    QTabBar* tabs = GetTabControl();
    CRect tabRect(tabs->geometry());
    CRect pageRect = m_pageRect;

    QWidget* ok = GetDlgItem(this, IDOK);
    // The new button borrows the geometry of OK for its size; the column loop below gives it its
    // final place.
    if (m_pCommand && m_pCommand->CanAudition() && ok) {
        m_pAudition = AddButton(kAuditionId, LoadUiString(kStrAudition), CRect(ok->geometry()));
        m_pAudition->setFont(CInterfaceFont::Normal());
    }

    if (m_pFamily) {
        // The row takes the place of the tabs, and tabs and pages move down by its height plus
        // half a unit: with v = 8, rowH is 16 and the shift 20. The combo is 30 units wide, with
        // Save and Delete of 3 units each directly after it.
        const int rowH = 2 * v;
        m_pCombo = AddCombo(kPresetComboId, CRect(tabRect.left, tabRect.top, tabRect.left + 30 * b, tabRect.top + rowH),
                            true, true);
        // The open list is limited to the rows that fit the sheet's height, and to at least one: a
        // height of 416 with v = 8 gives (416 - 16) / 16 = 25.
        m_pCombo->setMaxVisibleItems(std::max(1, (height() - 2 * v) / std::max(1, rowH)));
        auto makeButton = [&](int id, int left) {
            return AddPresetRowButton(this, id, CRect(left, tabRect.top, left + 3 * b, tabRect.top + rowH));
        };
        m_pSave = makeButton(kSaveId, tabRect.left + 30 * b);
        m_pDelete = makeButton(kDeleteId, tabRect.left + 33 * b);
        const int shift = rowH + v / 2;
        tabRect.OffsetRect(0, shift);
        pageRect.OffsetRect(0, shift);
    }

    if (GetPageCount() == 1) {
        if (GetTitle().isEmpty())
            SetTitle(GetPage(0)->GetTitle());
        tabs->hide();
        // The page rises into the space of the hidden tabs: with the tabs at 20 and the page at
        // 44, it moves up by 24 and starts at 20. The tab rectangle shrinks to nothing.
        const int up = pageRect.top - tabRect.top;
        tabRect.bottom = tabRect.top;
        tabRect.right = tabRect.left;
        pageRect.OffsetRect(0, -up);
    }
    tabs->setGeometry(tabRect.ToQRect());

    // The buttons move to a column at the right of the pages.
    const int columnX = std::max(pageRect.right, tabs->isVisible() ? tabRect.right : 0) + b;
    int y = tabs->isVisible() ? tabRect.top : pageRect.top;
    int farRight = 0, tallest = 0;
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), static_cast<int>(kAuditionId), static_cast<int>(IDHELP)}) {
        // A button that does not exist, such as Audition without a command, leaves no gap, since y
        // advances only for buttons found. With v = 8 and buttons 24 high, the column steps by 28.
        QWidget* btn = GetDlgItem(this, id);
        if (!btn)
            continue;
        const QRect g = btn->geometry();
        btn->setGeometry(columnX, y, g.width(), g.height());
        y += g.height() + v / 2;
        farRight = std::max(farRight, columnX + g.width());
        tallest = std::max(tallest, g.height());
    }
    m_pageRect = pageRect;
    if (CPropertyPage* page = GetActivePage())
        page->setGeometry(m_pageRect.ToQRect());
    // The row of buttons at the bottom is gone; the moves above decide what the sheet must hold.
    const int margin = pageRect.left;
    // The width ends one margin after the widest button. The height is the largest of three needs:
    // the old height without the bottom button row, the page's bottom, and the column's bottom.
    // For example, 400 - 24 - 4 = 372 wins over a page needing 358.
    resize(farRight + margin, std::max({height() - tallest - v / 2, pageRect.bottom + margin, y + margin}));

    if (m_pFamily) {
        if (auto* page = dynamic_cast<CGenPropertyPage*>(GetActivePage())) {
            // The store needs the combo made above and a page that can stream its state. With
            // another kind of page m_pPresets stays null, and the row's commands do nothing.
            m_pPresets = std::make_unique<CPresetStore>(m_pCombo, m_pFamily, this, page);
            m_pPresets->FindRememberedState();
            m_pPresets->ForgetRememberedPreset();
            m_pPresets->FillList(false);
            m_pPresets->RememberPage(0);
        }
    }
    return true;
}

void CGenPropertySheet::PostPlacePage()
{
    // The placement runs from the event loop, after the current handler has passed the change on
    // to the base class. The active page is therefore looked up inside the lambda, not here.
    QPointer<CGenPropertySheet> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->GetActivePage())
                self->GetActivePage()->setGeometry(self->m_pageRect.ToQRect());
        },
        Qt::QueuedConnection);
}

bool CGenPropertySheet::OnNotify(int id, int code, QWidget* ctrl)
{
    if (code == TCN_SELCHANGE) {
        PostPlacePage();
        if (m_pPresets)
            m_pPresets->RememberPage(GetActiveIndex());
    }
    return CPropertySheet::OnNotify(id, code, ctrl);
}

void CGenPropertySheet::OnNewPreset()
{
    UpdateData(false);
}

void CGenPropertySheet::EnterAudition()
{
    m_bAuditioning = true;
    // Disabling a widget in Qt also disables its descendants, so the direct children are enough to
    // cover the pages' controls. The Audition button is caught too and is enabled again below as
    // Stop.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(false);
    if (m_pAudition) {
        m_pAudition->setText(LoadUiString(kStrStop));
        m_pAudition->setEnabled(true);
    }
}

void CGenPropertySheet::LeaveAudition()
{
    m_bAuditioning = false;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(true);
    if (m_pAudition)
        m_pAudition->setText(LoadUiString(kStrAudition));
}

void CGenPropertySheet::Audition()
{
    if (m_bAuditioning && PlayingHook() && PlayingHook()()) {
        if (StopHook())
            StopHook()();
        // This clears m_bAuditioning, so the outer Audition call, still inside the command, skips
        // its own LeaveAudition when it returns.
        LeaveAudition();
        return;
    }
    auto* page = dynamic_cast<CGenPropertyPage*>(GetActivePage());
    // Validation comes before EnterAudition, so a page with a bad entry leaves the sheet enabled
    // for correcting it.
    if (!page || !m_pCommand || !page->UpdateData(true))
        return;
    EnterAudition();
    // The command plays while pumping events, so a click on Stop arrives in here again.
    m_pCommand->Audition(this, this, m_pDoc);
    // Over, failed or stopped: the controls come back either way.
    if (m_bAuditioning)
        LeaveAudition();
}

bool CGenPropertySheet::OnCommand(int id, int code, QWidget* ctrl)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // The index is taken before the base call, which may close the sheet.
        if (code == BN_CLICKED)
            m_nStartPage = GetActiveIndex();
        break;
    case kPresetComboId:
    case kSaveId:
    case kDeleteId:
        if (m_pPresets)
            m_pPresets->OnRowCommand(id, code);
        return true;
    case kAuditionId:
        if (code == BN_CLICKED)
            Audition();
        return true;
    case ID_APPLY_NOW:
        PostPlacePage();
        break;
    default: break;
    }
    return CPropertySheet::OnCommand(id, code, ctrl);
}

void CGenPropertySheet::OnDestroy()
{
    // The store goes first, while the combo and the page it was given are still there. Clearing
    // m_pAudition matters because LeaveAudition tests it before touching the button.
    m_pPresets.reset();
    m_pAudition = nullptr;
    m_pCombo = nullptr;
    m_pSave = m_pDelete = nullptr;
    CPropertySheet::OnDestroy();
}

bool CGenPropertySheet::OnEraseBkgnd(CDC& dc)
{
    return EraseDialogBackground(dc, this);
}

void CGenPropertySheet::OnSize(int, int)
{
    update();
}
