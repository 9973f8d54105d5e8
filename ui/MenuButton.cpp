// The menu button.
#include "ui/MenuButton.h"

#include "ui/ButtonPainting.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>

CMenuButton::CMenuButton()
{
    setFocusPolicy(Qt::ClickFocus);
}

CMenuButton::~CMenuButton() = default;

bool CMenuButton::Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id)
{
    // The window comes first, because the contained button is its child and fills its client area.
    CWnd::Create(parent, rect, id);
    m_button.Create(text, WS_BORDER, GetClientRect(), this, kButtonId);
    // The style reaches the contained button as a mouse switch; it is not passed to this window.
    if (style & WS_DISABLED)
        m_button.EnableMouse(false);
    // The tip must exist before UpdateToolTip registers the button with it.
    m_button.m_toolTip.Create(&m_button);
    UpdateToolTip();
    return true;
}

int CMenuButton::ScreenHeight() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

int CMenuButton::MenuRowHeight() const
{
    // At least 1, whatever the style reports, as AddItem divides by it.
    return std::max(1, fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_MenuVMargin));
}

int CMenuButton::AddItem(unsigned flags, const QString& text)
{
    const int rows = std::max(1, ScreenHeight() / std::max(1, MenuRowHeight()));
    // With 1080 pixels and rows of 20, a column has 54 rows. At a count of 55 the quotient first
    // exceeds 1, so the 56th item gets the break flag and the next break waits for a quotient
    // above 2.
    if (static_cast<double>(m_itemCount) / rows > m_columns) {
        ++m_columns;
        flags |= MF_MENUBARBREAK;
    }
    // m_menu and m_data are parallel: the same index means the same item, so both grow together.
    m_menu.push_back(Item{kFirstItemId + m_itemCount, flags, text});
    m_data.push_back(kNone);
    ++m_itemCount;
    return static_cast<int>(m_menu.size()) - 1;
}

int CMenuButton::InsertItem(int position, unsigned flags, const QString& text)
{
    if (position < 0 || position > static_cast<int>(m_menu.size()))
        return kNone;
    // The id comes from the running count, not from the position: inserted at the front of three
    // items, the new one gets kFirstItemId + 3. Ids thus stay unique and existing items keep
    // theirs. A position equal to the size appends.
    m_menu.insert(m_menu.begin() + position, Item{kFirstItemId + m_itemCount, flags, text});
    if (position > static_cast<int>(m_data.size()))
        m_data.resize(position, 0);
    m_data.insert(m_data.begin() + position, kNone);
    ++m_itemCount;
    return position;
}

QString CMenuButton::GetItemText(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_menu.size()))
        return QString();
    // At most 256 characters. An empty result also stands for a position out of range, which the
    // Select methods use as their test.
    return m_menu[position].text.left(256);
}

int CMenuButton::GetItemId(int position) const
{
    return (position < 0 || position >= static_cast<int>(m_menu.size())) ? kNone : m_menu[position].id;
}

unsigned CMenuButton::GetItemFlags(int position) const
{
    return (position < 0 || position >= static_cast<int>(m_menu.size())) ? 0 : m_menu[position].flags;
}

int CMenuButton::PositionOfId(int id) const
{
    for (size_t i = 0; i < m_menu.size(); ++i)
        if (m_menu[i].id == id)
            return static_cast<int>(i);
    return kNone;
}

// The position must be valid; the callers check it first. Nothing is sent to the owner from here.
void CMenuButton::Choose(int position)
{
    // The old mark goes before the new one is set, so choosing the same item again leaves it
    // checked.
    const int old = PositionOfId(m_selId);
    if (old != kNone)
        m_menu[old].flags &= ~static_cast<unsigned>(MF_CHECKED);
    m_menu[position].flags |= MF_CHECKED;
    m_button.SetWindowText(GetItemText(position));
    m_selId = m_menu[position].id;
    // Must follow SetWindowText, since the tip is built from the button's text.
    UpdateToolTip();
}

bool CMenuButton::SelectByPosition(int position)
{
    if (GetItemText(position).isEmpty())
        return false;
    Choose(position);
    return true;
}

bool CMenuButton::SelectById(int id)
{
    // False for the current item too, so picking it again from the menu sends no choice.
    if (id == m_selId)
        return false;
    const int pos = PositionOfId(id);
    // Relies on kNone lying outside the item positions, so that an unknown id gives an empty text.
    if (GetItemText(pos).isEmpty())
        return false;
    Choose(pos);
    return true;
}

bool CMenuButton::SelectByData(int value)
{
    // The first match decides, even if its empty text makes the selection fail. New items carry
    // kNone until SetItemData is called, so searching for kNone finds the first of those.
    for (size_t i = 0; i < m_data.size(); ++i)
        if (m_data[i] == value)
            return SelectByPosition(static_cast<int>(i));
    return false;
}

int CMenuButton::GetSelPosition() const
{
    return m_selId == -1 ? kNone : PositionOfId(m_selId);
}

QString CMenuButton::GetSelText() const
{
    return GetItemText(GetSelPosition());
}

int CMenuButton::GetSelData() const
{
    return GetItemData(GetSelPosition());
}

void CMenuButton::SetItemData(int index, int value)
{
    if (index >= 0 && index < static_cast<int>(m_data.size()))
        m_data[index] = value;
}

int CMenuButton::GetItemData(int index) const
{
    // kNone can mean a bad index or an item whose data was never set.
    return (index >= 0 && index < static_cast<int>(m_data.size())) ? m_data[index] : kNone;
}

// Shows a text that belongs to no item, so the selection is dropped. The old item must be found
// and unchecked before m_selId is cleared.
void CMenuButton::SetText(const QString& text)
{
    m_button.SetWindowText(text);
    const int old = PositionOfId(m_selId);
    if (old != kNone)
        m_menu[old].flags &= ~static_cast<unsigned>(MF_CHECKED);
    m_selId = -1;
    UpdateToolTip();
}

// Ids start again from kFirstItemId. The button keeps its text and tip until the next choice or
// SetText.
void CMenuButton::ResetContent()
{
    m_menu.clear();
    m_data.clear();
    m_itemCount = 0;
    m_columns = 1;
    m_selId = -1;
}

void CMenuButton::SetFont(const QFont& font, bool redraw)
{
    setFont(font);
    m_button.SetFont(font, redraw);
}

void CMenuButton::ShowFocus()
{
    m_button.SetShowFocus(true);
}

QString CMenuButton::GetToolTipText() const
{
    return m_button.m_toolTip.TextAt(&m_button, QPoint(0, 0));
}

void CMenuButton::UpdateToolTip()
{
    const QString item = m_button.GetWindowText();
    const QString text = m_toolTipPrefix.isEmpty() ? item : m_toolTipPrefix + item;
    // Removed and added again, because both the text and the rectangle may have changed.
    m_button.m_toolTip.DelTool(&m_button, kButtonId);
    m_button.m_toolTip.AddToolRect(&m_button, text, m_button.GetClientRect(), kButtonId);
}

void CMenuButton::SendChoice(int id)
{
    // The item's id travels as the code, with 0 in the place of the control id.
    if (ICommandTarget* t = FindCommandTarget(this))
        t->OnCommand(0, id, this);
}

// Serves two senders: the contained button with its codes, and TrackMenu with the id of the picked
// item.
bool CMenuButton::OnCommand(int id, int code, QWidget*)
{
    if (id == kButtonId) {
        if (code == CGradientButton::kClicked) {
            // Takes the focus first, so that the keys come to this window once the menu has
            // closed.
            setFocus(Qt::OtherFocusReason);
            TrackMenu();
        }
        return true;  // the contained button's other codes stop here
    }
    if (SelectById(id))
        SendChoice(m_selId);
    return true;
}

void CMenuButton::TrackMenu()
{
    // Built anew from m_menu at each opening, so changed items and marks need no syncing. Of the
    // flags, only the checked and grayed ones are carried over.
    QMenu menu(this);
    for (const Item& item : m_menu) {
        QAction* a = menu.addAction(item.text);
        a->setData(item.id);
        a->setCheckable(true);
        a->setChecked((item.flags & MF_CHECKED) != 0);
        a->setEnabled((item.flags & MF_GRAYED) == 0);
    }
    // Opens below the lower left corner and waits; null means that the menu was dismissed without
    // a pick.
    QAction* picked = menu.exec(mapToGlobal(QPoint(0, height())));
    if (picked)
        OnCommand(picked->data().toInt(), 0, nullptr);
}

bool CMenuButton::OnKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Menu:
        PostCommandToParent(this, CGradientButton::kNavKey);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter takes the same path as a click on the button.
        OnCommand(kButtonId, CGradientButton::kClicked, &m_button);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The arrows move the selection without opening the menu and stop at either end. The
        // choice is sent even when the selection did not move; with nothing selected, the code
        // sent is -1.
        const int pos = GetSelPosition();
        if (e->key() == Qt::Key_Up && pos != kNone && pos > 0)
            SelectByPosition(pos - 1);
        else if (e->key() == Qt::Key_Down && pos != kNone && pos < m_itemCount - 1)
            SelectByPosition(pos + 1);
        SendChoice(m_selId);
        return true;
    }
    default:
        return false;
    }
}

bool CMenuButton::event(QEvent* e)
{
    // Tab belongs to the owner, which moves between strips itself.
    if (e->type() == QEvent::KeyPress) {
        // QWidget would use Tab to move the focus before a key handler saw it, so it is caught
        // here. Shift+Tab arrives as Key_Backtab.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            OnKeyDown(k);
            return true;
        }
    }
    return CWnd::event(e);
}

void CMenuButton::OnSize(int cx, int cy)
{
    // The button is resized first, since UpdateToolTip reads its client rectangle.
    m_button.setGeometry(0, 0, cx, cy);
    // The tip covers the whole button at whatever width the strip gives it.
    UpdateToolTip();
}
