/*
 * Shows the effects of one chain as a column of boxes, and lets the user insert, delete, reorder
 * and drag them between bins. The list in m_items mirrors the chain: an edit changes the chain
 * first, under the guard from BeginChange, and the list follows only when the chain accepted it.
 * Painting, hit testing and scrolling all rest on m_firstVisible and m_itemHeight, through
 * GetItemRect. Edits are allowed only while CanEdit holds, which the input handlers check before
 * they call the editing methods.
 */
#include "plugins/ui/PatchPointCtrl.h"

#include "console/ConsoleTrace.h"
#include "document/TunemillDoc.h"
#include "editing/AudEngineError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "plugins/FxChain.h"
#include "plugins/PlugInManager.h"
#include "plugins/PlugInUiHost.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/PlugInMenus.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QToolTip>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The longest prefix of text that fits the width.
QString FitText(const QFontMetrics& metrics, const QString& text, int width)
{
    // Characters are cut from the end one at a time; the result is empty when not even the first
    // one fits.
    QString fit = text;
    while (!fit.isEmpty() && metrics.horizontalAdvance(fit) > width)
        fit.chop(1);
    return fit;
}

// The live bins by id: a drop finds its source here, never through a pointer in the data.
std::map<int, CPatchPointCtrl*>& Bins()
{
    static std::map<int, CPatchPointCtrl*> bins;
    return bins;
}
// Numbers only count up, so a drag that names a destroyed bin finds nothing instead of a newer
// bin.
int g_nextId = 0;

#pragma pack(push, 4)
// Copied byte for byte into the drag data, so its size and packing are the format: with 4-byte
// packing info starts at offset 16, and DragSource refuses data of another length.
struct SDragData {
    int64_t process;
    int32_t bin;
    int32_t index;
    FxInfo info;
};
#pragma pack(pop)

} // namespace

CPatchPointCtrl::CPatchPointCtrl(CTunemillDoc* doc, QWidget* parent) : CWnd(parent), m_doc(doc)
{
    m_id = ++g_nextId;
    Bins()[m_id] = this;
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_bk = GetSysColor(COLOR_BTNSHADOW);
    m_itemBk = GetSysColor(COLOR_BTNFACE);
    m_text = GetSysColor(COLOR_BTNTEXT);
    for (bool up : {true, false}) {
        auto* button = new QToolButton(this);
        button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        // A button that took the focus would trigger OnKillFocus, which drops the selection the
        // click is meant to move.
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        // Passes no Ctrl, so a button never starts a Ctrl-move; it moves the selection, or only
        // scrolls when nothing is selected.
        QObject::connect(button, &QToolButton::clicked, this, [this, up] { Step(up ? -1 : 1, false); });
        (up ? m_up : m_down) = button;
    }
    // Must come after the buttons are made, since it ends in LayoutItems, which shows or hides
    // them.
    SetItemFont(font());
}

CPatchPointCtrl::~CPatchPointCtrl()
{
    Bins().erase(m_id);
}

const char* CPatchPointCtrl::MimeType()
{
    return "application/x-hearthdesk-fxinfo";
}

QMimeData* CPatchPointCtrl::MakeDragData(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    SDragData d{};
    // Bin numbers are unique only within one process, so the process id keeps another running
    // copy's data from matching a bin here.
    d.process = static_cast<int64_t>(getpid());
    d.bin = m_id;
    d.index = index;
    d.info = m_items[static_cast<size_t>(index)].info;
    auto* data = new QMimeData;
    data->setData(MimeType(), QByteArray(reinterpret_cast<const char*>(&d), sizeof d));
    return data;
}

// Returns the bin a drag came from, or null unless it is live in this process, is of the same kind
// as this one and still holds an effect of the dragged class at the dragged index. The info handed
// back is what the chain holds now, not the copy in the data.
CPatchPointCtrl* CPatchPointCtrl::DragSource(const QMimeData* data, int& index, FxInfo& info) const
{
    if (!data || !data->hasFormat(MimeType()) || !m_chain)
        return nullptr;
    const QByteArray bytes = data->data(MimeType());
    if (bytes.size() != static_cast<qsizetype>(sizeof(SDragData)))
        return nullptr;
    SDragData d;
    // Copied out because the byte array need not be aligned for the structure.
    std::memcpy(&d, bytes.constData(), sizeof d);
    const auto found = Bins().find(d.bin);
    if (d.process != static_cast<int64_t>(getpid()) || found == Bins().end())
        return nullptr;
    CPatchPointCtrl* source = found->second;
    FxInfo now{};
    if (!source->m_chain || source->m_kind != m_kind || source->m_chain->GetKind() != m_chain->GetKind() ||
        !source->m_chain->GetInfo(d.index, now) || now.clsid != d.info.clsid)
        return nullptr;
    index = d.index;
    info = now;
    return source;
}

void CPatchPointCtrl::dragEnterEvent(QDragEnterEvent* e)
{
    int index = -1;
    FxInfo info{};
    // Moving only: a copy (Ctrl held) is refused, as the source offers only moving.
    if (DragSource(e->mimeData(), index, info) && !(e->modifiers() & Qt::ControlModifier) &&
        (e->possibleActions() & Qt::MoveAction)) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void CPatchPointCtrl::dragMoveEvent(QDragMoveEvent* e)
{
    int index = -1;
    FxInfo info{};
    // Tested again on each move, since Ctrl may be pressed after the drag has entered.
    if (DragSource(e->mimeData(), index, info) && !(e->modifiers() & Qt::ControlModifier)) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void CPatchPointCtrl::dropEvent(QDropEvent* e)
{
    int index = -1;
    FxInfo info{};
    CPatchPointCtrl* source = DragSource(e->mimeData(), index, info);
    const QPoint pt = e->position().toPoint();
    // The source loses an effect, so it must be editable as well as the target.
    if (!source || (e->modifiers() & Qt::ControlModifier) || !CanEdit() || !source->CanEdit()) {
        e->ignore();
        return;
    }
    // Dropped on the item it came from: nothing changes.
    if (source == this && HitTest(pt) == index) {
        e->ignore();
        return;
    }
    if (!MoveHere(*source, index, pt)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

bool CPatchPointCtrl::MoveHere(CPatchPointCtrl& source, int from, QPoint pt)
{
    const int hit = HitTest(pt);
    // A drop on an item takes that item's place; a drop anywhere else, such as a gap or the space
    // below, appends.
    const int to = hit >= 0 ? hit : GetItemCount();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    {
        // The block ends the pause as soon as the chain has been changed, before a failure is
        // reported or the lists are rebuilt.
        const std::shared_ptr<void> guard = BeginChange();
        ok = source.m_chain->Move(from, *m_chain, to);
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ReportFailure("moved");
        return false;
    }
    // Both lists follow their chains.
    const int first = m_firstVisible;
    // Within one bin a single rebuild is enough, and the document is marked once.
    if (&source != this) {
        source.RebuildList();
        source.Changed();
    }
    RebuildList();
    // RebuildList has gone back to the top, so the earlier scroll position is restored, limited to
    // the last item.
    m_firstVisible = std::min(first, std::max(0, GetItemCount() - 1));
    Changed();
    LayoutItems();
    return true;
}

QString CPatchPointCtrl::ToolTipAt(QPoint pt) const
{
    if (m_items.empty())
        return tr("Right click to patch an effect");
    const int hit = HitTest(pt);
    if (hit < 0)
        return {};
    const SItem& item = m_items[static_cast<size_t>(hit)];
    // The display text is empty when no registered plug-in has the effect's class; the name in its
    // record then serves, cut to 79 characters.
    return item.display.empty() ? QString::fromLocal8Bit(item.info.name).left(79) : QString::fromStdString(item.display);
}

bool CPatchPointCtrl::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const QPoint pt = static_cast<QHelpEvent*>(e)->pos();
        const QString tip = ToolTipAt(pt);
        // In an empty bin HitTest gives -1 and the rectangle is empty, so the hint is shown
        // without being tied to an area.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this, GetItemRect(HitTest(pt)));
        return true;
    }
    // Tab gives the focus away through the owner (OnKeyDown); Qt's own focus chain would take it
    // before the key handler is asked.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && OnKeyDown(key))
            return true;
    }
    return CWnd::event(e);
}

void CPatchPointCtrl::OnMouseMove(unsigned flags, QPoint pt)
{
    // A drag starts when the pressed item is left.
    if (!(flags & MK_LBUTTON) || m_pressed < 0 || GetItemRect(m_pressed).contains(pt))
        return;
    const int index = m_pressed;
    // Cleared before the edit test, so one press starts at most one drag, and a refused one is not
    // tried again on the next mouse move.
    m_pressed = -1;
    if (!CanEdit())
        return;
    // The drag's loop may see this bin rebuilt: nothing of it is used after.
    const int id = m_id;
    ConsoleTrace("bin %d drag %d", id, index);
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData(index));
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    ConsoleTrace("bin %d drag %d %s", id, index, done == Qt::MoveAction ? "moved" : "ignored");
}

CPlugInManager& CPatchPointCtrl::GetManager() const
{
    if (m_kind == kindMidi)
        return CMidiPlugInManager::GetInstance();
    return CAudioPlugInManager::GetInstance();
}

// A null chain is ignored and the bin keeps the one it has. The same chain is read again only with
// force, which is how a caller refreshes the list after the chain changed elsewhere.
void CPatchPointCtrl::SetFxChain(IFxChain* chain, int kind, bool force)
{
    if (!chain || (chain == m_chain && !force))
        return;
    m_chain = chain;
    m_kind = kind == kindMidi ? kindMidi : kindAudio;
    RebuildList();
}

std::string CPatchPointCtrl::DisplayTextOf(const FxInfo& info) const
{
    CPlugInManager& manager = GetManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        const CPlugIn* e = manager.GetEntry(i);
        if (e->GetClassId() != info.clsid)
            continue;
        // Group "Delay" with item "Stereo" gives "Delay Stereo"; when both names are equal the
        // name appears once.
        std::string text = e->GetGroupName();
        if (e->GetItemName() != text)
            text += " " + e->GetItemName();
        return text;
    }
    return {};
}

void CPatchPointCtrl::RebuildList()
{
    m_items.clear();
    // The selection and the Ctrl-move anchor are indexes into the old list, so neither may outlive
    // it.
    m_selected = -1;
    m_ctrlMove = false;
    for (int i = 0; m_chain && i < m_chain->GetCount(); ++i) {
        SItem item{};
        if (!m_chain->GetInfo(i, item.info))
            continue;
        item.display = DisplayTextOf(item.info);
        m_items.push_back(item);
    }
    m_firstVisible = 0;
    LayoutItems();
}

std::string CPatchPointCtrl::GetDisplayText(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].display : std::string();
}

std::string CPatchPointCtrl::GetItemName(int index) const
{
    return index >= 0 && index < GetItemCount() ? std::string(m_items[static_cast<size_t>(index)].info.name) : std::string();
}

int CPatchPointCtrl::VisibleRows() const
{
    // Two pixels are kept at the top and bottom, and each row takes its height plus a one-pixel
    // gap: a height of 100 with 15-pixel items gives 96 / 16 = 6 rows. The result is at least 1,
    // so that Step and Scroll can always count in rows.
    return std::max(1, (height() - 4) / (m_itemHeight + 1));
}

void CPatchPointCtrl::LayoutItems()
{
    // With 15-pixel items in a height of 100, six items need 96 pixels and no buttons, while seven
    // need 112 and bring them up.
    const bool scrolls = height() < (m_itemHeight + 1) * GetItemCount();
    m_up->setVisible(scrolls);
    m_down->setVisible(scrolls);
    if (!scrolls)
        m_firstVisible = 0;
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs bounds in
    // order.
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, GetItemCount() - 1));
    update();
}

QRect CPatchPointCtrl::GetItemRect(int index) const
{
    // Items scrolled off the top, past the end or starting below the bottom edge have an empty
    // rectangle, which callers use as the test for not visible. An index of -1 falls under this
    // too.
    if (index < m_firstVisible || index >= GetItemCount())
        return {};
    // The scroll buttons, when shown, take their width from every row.
    const int right = width() - 1 - (m_up->isVisible() ? m_up->width() : 0);
    // With 15-pixel items and item 2 at the top, item 4 starts at 2 + 2 * 16 = 34 and ends on
    // pixel 48. A row may be cut off by the bottom edge.
    const int top = 2 + (index - m_firstVisible) * (m_itemHeight + 1);
    if (top >= height())
        return {};
    return QRect(QPoint(1, top), QPoint(right - 1, top + m_itemHeight - 1));
}

int CPatchPointCtrl::HitTest(QPoint pt) const
{
    // Points on the border, in the one-pixel gaps between rows or on the scroll buttons are on no
    // item and give -1.
    for (int i = m_firstVisible; i < GetItemCount(); ++i)
        if (GetItemRect(i).contains(pt))
            return i;
    return -1;
}

void CPatchPointCtrl::SetBkColor(COLORREF c)
{
    if (c != m_bk) {
        m_bk = c;
        update();
    }
}

void CPatchPointCtrl::SetItemBkColor(COLORREF c)
{
    if (c != m_itemBk) {
        m_itemBk = c;
        update();
    }
}

void CPatchPointCtrl::SetTextColor(COLORREF c)
{
    if (c != m_text) {
        m_text = c;
        update();
    }
}

void CPatchPointCtrl::SetItemFont(const QFont& font)
{
    m_font = font;
    const QFontMetrics metrics(font);
    // The row height depends on the font, so the layout must follow to decide again whether the
    // items fit.
    m_itemHeight = metrics.height() + metrics.leading() + 1;
    LayoutItems();
}

void CPatchPointCtrl::OnPaint(CDC& dc)
{
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, m_bk);
    dc.Draw3dRect(client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.SelectFont(m_font);
    const QFontMetrics metrics(m_font);
    for (int i = m_firstVisible; i < GetItemCount(); ++i) {
        const QRect r = GetItemRect(i);
        // Rows only go downwards, so after the first one below the edge none can be visible.
        if (r.isEmpty())
            break;
        // QRect's right and bottom are the last pixels inside, while CRect's lie one past them.
        const CRect box(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        // During a Ctrl-move the item to be moved is drawn with text and background colours
        // swapped, while the selection marks where it will go.
        const bool anchor = m_ctrlMove && i == m_anchor;
        const COLORREF fill = anchor ? m_text : m_itemBk, text = anchor ? m_itemBk : m_text;
        dc.FillSolidRect(CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), fill);
        if (i == m_selected) {
            dc.SelectStockBlackPen();
            dc.DrawFocusRect(box);
        } else {
            dc.Draw3dRect(box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
        const QString name = FitText(metrics, QString::fromLocal8Bit(m_items[static_cast<size_t>(i)].info.name), r.width() - 2);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text);
        dc.TextOut(r.left() + (r.width() - metrics.horizontalAdvance(name)) / 2, r.top() + 1, name);
    }
}

void CPatchPointCtrl::OnSize(int, int)
{
    // Buttons are as high as a row but at least 10 pixels; LayoutItems then decides whether they
    // are shown at the new size.
    const int side = std::max(10, m_itemHeight);
    m_up->setGeometry(width() - side - 2, 2, side, side);
    m_down->setGeometry(width() - side - 2, height() - side - 2, side, side);
    LayoutItems();
}

void CPatchPointCtrl::OnSetFocus()
{
    // Gives the arrow keys and Enter an item to start from when the focus arrives by keyboard.
    if (m_selected < 0 && m_firstVisible < GetItemCount())
        m_selected = m_firstVisible;
    update();
}

void CPatchPointCtrl::OnKillFocus()
{
    // Losing the focus also abandons an unfinished Ctrl-move. The chain is untouched, since it
    // changes only when Ctrl is released.
    m_selected = -1;
    m_ctrlMove = false;
    update();
}

void CPatchPointCtrl::OnLButtonDown(unsigned, QPoint pt)
{
    // The focus comes first: gaining it may select the first visible item, which the clicked one
    // must then replace.
    setFocus(Qt::MouseFocusReason);
    const int hit = HitTest(pt);
    // Below the items, the first item.
    m_selected = hit >= 0 ? hit : (GetItemCount() > 0 ? 0 : -1);
    // Keeps the real hit, unlike the selection: a press below the items selects the first one but
    // cannot start a drag.
    m_pressed = hit;
    update();
}

void CPatchPointCtrl::OnLButtonDblClk(unsigned, QPoint pt)
{
    setFocus(Qt::MouseFocusReason);
    m_selected = HitTest(pt);
    update();
    SendCommandToParent(this, kOpenNotify);
}

void CPatchPointCtrl::OnRButtonDown(unsigned, QPoint pt)
{
    ShowContextMenu(pt);
}

// Returns true for keys the bin has dealt with, even when nothing could be done, such as Delete
// without a selection.
bool CPatchPointCtrl::OnKeyDown(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: SendCommandToParent(this, kOpenNotify); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: PostCommandToParent(this, kFocusAwayNotify); return true;
    case Qt::Key_Menu:
        if (ctrl) {
            PostCommandToParent(this, kFocusAwayNotify);
        } else {
            // The rectangle is empty when nothing is selected or the selected item is scrolled out
            // of view; the menu then opens at the middle of the bin.
            const QRect r = GetItemRect(m_selected);
            ShowContextMenu(r.isEmpty() ? rect().center() : r.center());
        }
        return true;
    case Qt::Key_Delete:
        if (m_selected < 0)
            return true;
        if (CanEdit())
            DeleteEffect(m_selected);
        else
            MessageBeep();
        return true;
    case Qt::Key_Up: Step(-1, ctrl); return true;
    case Qt::Key_Down: Step(1, ctrl); return true;
    default: return false;
    }
}

void CPatchPointCtrl::keyReleaseEvent(QKeyEvent* e)
{
    // Releasing Ctrl ends a Ctrl-move: the anchor goes to the selected item's place.
    if (e->key() == Qt::Key_Control && m_ctrlMove) {
        // Ends the mode before the move; if the selection came back to the anchor, MoveEffect
        // finds equal indexes and does nothing.
        m_ctrlMove = false;
        if (CanEdit())
            MoveEffect(m_anchor, m_selected);
        else
            MessageBeep();
        update();
        return;
    }
    CWnd::keyReleaseEvent(e);
}

void CPatchPointCtrl::Scroll(int delta)
{
    // The top item at which the last page is full. The limit below also admits a position already
    // beyond it, so scrolling down never jumps back: with 10 items and 4 rows it is 6, from 5 a
    // step of 3 stops at 6, and from 8 a step of 1 stays at 8.
    const int last = std::max(0, GetItemCount() - VisibleRows());
    m_firstVisible = std::clamp(m_firstVisible + delta, 0, std::max(last, m_firstVisible));
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, GetItemCount() - 1));
    update();
}

void CPatchPointCtrl::Step(int delta, bool ctrl)
{
    // Without a selection the step only scrolls.
    if (m_selected < 0) {
        Scroll(delta);
        return;
    }
    // The first step with Ctrl remembers the item. Later steps move only the selection, so the
    // chain changes, and playback pauses, once at the release of Ctrl however far the item
    // travels.
    if (ctrl && !m_ctrlMove) {
        m_ctrlMove = true;
        m_anchor = m_selected;
    }
    // A selection implies at least one item, so the upper bound cannot fall below 0.
    m_selected = std::clamp(m_selected + delta, 0, GetItemCount() - 1);
    // Scrolls just far enough to show the selection: with item 2 at the top and 4 rows, selecting
    // item 6 scrolls by 6 - 5 = 1.
    if (m_selected < m_firstVisible)
        Scroll(m_selected - m_firstVisible);
    else if (m_selected >= m_firstVisible + VisibleRows())
        Scroll(m_selected - (m_firstVisible + VisibleRows() - 1));
    update();
}

bool CPatchPointCtrl::CanEdit() const
{
    const IPlayTransport& transport = ViewTransport(m_doc);
    // Edits are allowed while the player is stopped or is playing this bin's own song; another
    // song playing blocks them. Without a document only a stopped player allows them.
    return !transport.IsRunning() || (m_doc && transport.IsPlaySong(m_doc->GetSong()));
}

void CPatchPointCtrl::ShowContextMenu(QPoint pt)
{
    if (!m_chain)
        return;
    if (!CanEdit()) {
        MessageBeep();
        return;
    }
    // Never waits for the LV2 plug-ins: the popup says it is scanning and fills in later.
    TryPlugInsEnumerated();
    // The menu is built once and kept; its plug-in popup is brought up to date at each opening.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(tr("&Delete"))->setData(int(kDeleteCommand));
        m_menu->addSeparator();
        m_menu->addAction(LoadUiString(GetManager().RootMenuStringId()));
    }
    AddPlugInPopup(GetManager(), m_menu, true);
    // Remembered because a chosen plug-in is inserted where the menu was opened, not at the
    // selection.
    m_menuPoint = pt;
    m_menu->actions().first()->setEnabled(HitTest(pt) >= 0);
    QAction* chosen = m_menu->exec(mapToGlobal(pt));
    // The menu was dismissed, or the chosen entry carries no command.
    if (!chosen || !chosen->data().isValid())
        return;
    const int id = chosen->data().toInt();
    if (id == kDeleteCommand) {
        // Tested again at the same point, since events handled while the menu was open may have
        // changed the list.
        const int hit = HitTest(m_menuPoint);
        if (hit >= 0)
            DeleteEffect(hit);
        setFocus(Qt::OtherFocusReason);
    } else {
        OnPlugInCommand(id);
    }
}

void CPatchPointCtrl::OnPlugInCommand(int id)
{
    const CPlugIn* entry = GetManager().GetPlugIn(id);
    if (!entry)
        return;
    FxInfo info;
    // Clearing the record keeps the name terminated: at most its size less one byte is copied over
    // the zeros.
    std::memset(&info, 0, sizeof info);
    info.clsid = entry->GetClassId();
    const std::string name = CPlugInManager::CutName(entry->GetMenuName());
    std::memcpy(info.name, name.data(), std::min(name.size(), sizeof info.name - 1));
    InsertAtPoint(info, m_menuPoint, DisplayTextOf(info));
}

// Returns a guard that must be held in a local until the chain call is done, as the pause lasts
// only as long as the guard. By default it pauses playback of the document's song; m_changeGuard,
// when set, supplies another guard instead.
std::shared_ptr<void> CPatchPointCtrl::BeginChange()
{
    IPlayTransport& transport = ViewTransport(m_doc);
    std::shared_ptr<void> guard =
        m_changeGuard ? m_changeGuard() : std::make_shared<CPlayPause>(transport, m_doc ? m_doc->GetSong() : nullptr);
    if (IViewHost* host = IViewHost::GetInstalled(); host && m_doc && !transport.IsRunning())
        host->UpdateHardwareState(m_doc);
    return guard;
}

void CPatchPointCtrl::Changed()
{
    if (m_doc)
        m_doc->SetModifiedFlag(true);
    // The list of names, joined by "|", is built only when the trace is on.
    if (IsConsoleTraced()) {
        std::string names;
        for (const SItem& item : m_items)
            names += std::string(names.empty() ? "" : "|") + item.info.name;
        ConsoleTrace("bin %d changed %d %s", m_id, GetItemCount(), names.c_str());
    }
}

// For a MIDI chain the argument completes the sentence, so it must be a past participle: "moved"
// gives "The effect could not be moved."
void CPatchPointCtrl::ReportFailure(const char* what)
{
    // An audio chain answers with the engine's error, which says why.
    if (m_kind == kindAudio)
        ReportAudioEngineError();
    else
        IPlugInUiHost::Get().Report(std::string("The effect could not be ") + what + ".");
}

void CPatchPointCtrl::InsertAtPoint(const FxInfo& info, QPoint pt, const std::string& display)
{
    const int hit = HitTest(pt);
    // The new effect goes before the item under the point, or to the end when there is none.
    const int index = hit >= 0 ? hit : GetItemCount();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    {
        const std::shared_ptr<void> guard = BeginChange();
        ok = m_chain->Insert(index, info);
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ReportFailure("inserted");
        LayoutItems();
        return;
    }
    // The chain may name the effect its own way.
    SItem item{info, display};
    FxInfo own{};
    if (m_chain->GetInfo(index, own))
        item.info = own;
    // The same index is used in the chain and the list, which keeps them in step without a rebuild
    // and leaves the scroll position alone.
    m_items.insert(m_items.begin() + index, item);
    Changed();
    LayoutItems();
}

void CPatchPointCtrl::DeleteEffect(int index)
{
    if (index < 0 || index >= GetItemCount())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    // Must be read before the removal, after which the index belongs to the next effect or to
    // none.
    const uint64_t effect = m_chain->GetEffect(index);
    {
        const std::shared_ptr<void> guard = BeginChange();
        ok = m_chain->Remove(index);
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ReportFailure("removed");
    } else {
        // Closed only after the chain gave the effect up, so a failed removal leaves its property
        // view open.
        CEffectPropsViewFactory::CloseViewOf(effect);
        m_items.erase(m_items.begin() + index);
        // The selection goes to the next item, the previous one at the end.
        if (m_selected >= GetItemCount())
            m_selected = GetItemCount() - 1;
        // Removing the last item can leave the top position past the end.
        if (m_firstVisible >= GetItemCount())
            m_firstVisible = std::max(0, GetItemCount() - 1);
    }
    Changed();
    LayoutItems();
}

void CPatchPointCtrl::MoveEffect(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= GetItemCount() || to >= GetItemCount())
        return;
    // The moved effect takes the place of the item at to: downwards it goes before the one after.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    {
        const std::shared_ptr<void> guard = BeginChange();
        // The chain counts positions before the effect is taken out: moving A in A B C D from 0 to
        // 2 passes 3, before D, and gives B C A D. Moving C from 2 to 0 passes 0 and gives C A B
        // D.
        ok = m_chain->Move(from, *m_chain, from < to ? to + 1 : to);
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ReportFailure("moved");
    } else {
        SItem moved = m_items[static_cast<size_t>(from)];
        // The list takes the item out first, so it is inserted at the plain index: A leaves B C D
        // and goes in at 2, giving B C A D like the chain.
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, moved);
        // With 10 items and 4 rows, an item moved to 8 puts item 6 at the top, and one moved to 3
        // is itself at the top.
        m_selected = to;
        // The moved item is visible, with as many rows above it as fill the bin.
        m_firstVisible = std::max(0, std::min(to, GetItemCount() - VisibleRows()));
    }
    Changed();
    LayoutItems();
}
