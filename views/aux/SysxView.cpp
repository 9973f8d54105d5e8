/*
 * Shows a song's sysx banks as a self-drawn list beside five buttons. The model stores no row
 * data: at paint time the delegate asks it for a row's texts, and it looks the bank up in the
 * song. Clicks and keys both end in OnCommand, which works on the current row's bank; after an
 * edit the rows are refreshed and the document marked modified. Moving the current row enables or
 * disables the buttons, and the key handlers obey that state. A map from document to view, filled
 * by the constructor and cleared by the destructor, serves FindFor.
 */
#include "views/aux/SysxView.h"

#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/Wnd.h"
#include "props/PropInt.h"
#include "song/Seq.h"
#include "song/SysxBank.h"
#include "ui/SinglePropDlg.h"
#include "ui/UiStrings.h"
#include "views/aux/SysxViewFactory.h"
#include "views/base/ChildFrame.h"
#include "views/base/SysxSend.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QKeyEvent>
#include <QListView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

// Ids for LoadUiString. kStrDeleteButton is the button's caption, kStrDeleteBank the question
// asked before a bank is deleted.
enum {
    kStrNotWhilePlaying = 16405,
    kStrSend = 16495, kStrSendAll = 16496, kStrAuto = 16499, kStrPort = 16500, kStrDeleteButton = 16502,
    kStrBankPort = 16605, kStrDeleteBank = 16607,
    kStrHeadBank = 16634, kStrSysxHeadName = 16635, kStrHeadLength = 16636, kStrHeadAuto = 16637, kStrHeadPort = 16638,
    kStrEmpty = 16640,
    kStrSysx = 17228,
};

std::map<const CTunemillDoc*, CSysxView*>& Views()
{
    static std::map<const CTunemillDoc*, CSysxView*> views;
    return views;
}

int W() { return CInterfaceFont::BoldAvgCharWidth(); }
int H() { return CInterfaceFont::LineHeight(); }

// Our own check mark, as tall as the row.
void DrawCheckMark(QPainter& p, const QRect& box, const QColor& color)
{
    // Points are fractions of the box height, so the mark scales with the font; a 14-pixel row
    // gives a pen 2 wide.
    const qreal s = box.height();
    QPainterPath path;
    path.moveTo(box.left() + 0.15 * s, box.top() + 0.55 * s);
    path.lineTo(box.left() + 0.4 * s, box.top() + 0.8 * s);
    path.lineTo(box.left() + 0.9 * s, box.top() + 0.2 * s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, std::max(1.5, s / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

}  // namespace

// --- the rows ---------------------------------------------------------------------------------

QVariant CSysxBankModel::data(const QModelIndex&, int) const
{
    // Nothing to show through the toolkit's own painting: the delegate draws each row.
    return QVariant();
}

// Null for an empty slot, for a view without a song and for a slot out of range, so callers may
// pass the -1 that GetSelectedSlot gives for no selection.
CSysxBank* CSysxBankModel::BankAt(int slot) const
{
    CSysxBank* bank = nullptr;
    if (!m_song || slot < 0 || slot >= kSlots || !m_song->GetSysxBanks().Lookup(slot, bank))
        return nullptr;
    return bank;
}

SSysxRowTexts CSysxBankModel::RowTexts(int slot) const
{
    SSysxRowTexts t;
    // Padded to three places: slot 7 becomes two spaces and a 7.
    t.number = QStringLiteral("%1").arg(slot, 3);
    const CSysxBank* bank = BankAt(slot);
    t.name = bank ? QString::fromStdString(bank->GetName()).left(kShownNameLength) : LoadUiString(kStrEmpty);
    t.length = QStringLiteral("%1").arg(bank ? static_cast<unsigned>(bank->GetLength()) : 0u, 7);
    t.checked = bank && bank->GetAutoSend() != 0;
    t.autoText = t.checked ? QString() : QStringLiteral("--");
    // Ports are stored from 0 and shown from 1, so stored port 0 reads "1".
    if (bank)
        t.port = QString::number(bank->GetPort() + 1);
    return t;
}

void CSysxBankModel::RefreshRow(int slot)
{
    const QModelIndex i = index(slot);
    emit dataChanged(i, i);
}

void CSysxBankModel::RefreshAll()
{
    // A reset makes the list drop its current row; RefreshRows reads the selection beforehand and
    // sets it again.
    beginResetModel();
    endResetModel();
}

void CSysxRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* model = dynamic_cast<const CSysxBankModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(p, option, index);
    const SSysxRowTexts t = model->RowTexts(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    const QColor back = ToQColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const QColor text = ToQColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const QRect r = option.rect;
    const int w = W();
    p->save();
    p->fillRect(r, back);
    p->setFont(CInterfaceFont::Normal());
    p->setPen(text);
    // Columns in units of w from the row's left edge: number at 0, name 5 to 41, length ending at
    // 48, auto mark at 49, port at 54. paintEvent places the headings by the same figures plus 14,
    // so change both together.
    p->drawText(QRect(r.left(), r.top(), 5 * w, r.height()), Qt::AlignLeft | Qt::AlignVCenter, t.number);
    const QRect name(r.left() + 5 * w, r.top(), 36 * w - 1, r.height());
    p->save();
    p->setClipRect(name);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, t.name);
    p->restore();
    p->drawText(QRect(r.left(), r.top(), 48 * w, r.height()), Qt::AlignRight | Qt::AlignVCenter, t.length);
    const QRect autoBox(r.left() + 49 * w, r.top(), r.height(), r.height());
    if (t.checked)
        DrawCheckMark(*p, autoBox, text);
    else
        p->drawText(QRect(autoBox.left(), r.top(), 5 * w, r.height()), Qt::AlignLeft | Qt::AlignVCenter, t.autoText);
    if (!t.port.isEmpty())
        p->drawText(QRect(r.left() + 54 * w, r.top(), 10 * w, r.height()), Qt::AlignLeft | Qt::AlignVCenter, t.port);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(text, 1, Qt::DotLine));
        // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the 1
        // taken off to stay within the row.
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    p->restore();
}

QSize CSysxRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same for each row, as setUniformItemSizes requires; 64 * w is also the list's width in
    // resizeEvent.
    return QSize(64 * W(), H());
}

// --- the view ---------------------------------------------------------------------------------

CSysxView::CSysxView(CTunemillDoc* doc, QWidget* parent)
    : CView(doc, parent), m_song(doc ? doc->GetSong() : nullptr)
{
    const int w = W(), h = H();
    setFont(CInterfaceFont::Normal());
    m_model = new CSysxBankModel(m_song, this);
    m_list = new QListView(this);
    SetDlgCtrlID(m_list, kListId);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CSysxRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFont(CInterfaceFont::Normal());
    m_list->installEventFilter(this);
    // Must follow setModel, which gives the list a new selection model; a connection made earlier
    // would be to the old one.
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& now) { UpdateButtons(now.row()); });
    const int captions[] = {kStrSend, kStrSendAll, kStrAuto, kStrPort, kStrDeleteButton};
    // Button k has command id k + 1, so the captions must keep the order of the ids kSendId to
    // kDeleteId. With h = 16 the tops are 8, 40, 72, 104 and 136, each button 28 high.
    for (int k = 0; k < 5; ++k) {
        auto* b = new QPushButton(LoadUiString(captions[k]), this);
        SetDlgCtrlID(b, k + 1);
        b->setFont(CInterfaceFont::Normal());
        b->setGeometry(w / 2, h / 2 + 2 * k * h, 12 * w, h + 3 * h / 4);
        // A click leaves the focus in the list, where the letter keys are caught.
        b->setFocusPolicy(Qt::NoFocus);
        const int id = k + 1;
        QObject::connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[k] = b;
    }
    const QRect last = m_buttons[4]->geometry();
    m_initialFrame = QSize(80 * w, last.top() + last.height() + 3 * h);
    // Selects row 0, which fires currentChanged and so UpdateButtons; all five buttons must exist
    // by now.
    RefreshRows(-1);
    m_list->scrollToTop();
    setFocusProxy(m_list);
    Views().emplace(doc, this);
}

CSysxView::~CSysxView()
{
    auto it = Views().find(GetDocument());
    // Another view may hold the entry, since emplace does not replace one already there; only our
    // own is removed.
    if (it != Views().end() && it->second == this)
        Views().erase(it);
}

CSysxView* CSysxView::FindFor(const CTunemillDoc* doc)
{
    auto it = Views().find(doc);
    return it == Views().end() ? nullptr : it->second;
}

CAppViewFactory* CSysxView::GetFactory() { return GetSysxViewFactory(); }

int CSysxView::GetViewCommandId() { return CSysxViewFactory::kCommand; }

void CSysxView::GetFrameTitle(std::string& title)
{
    AppendModifiedMark(GetDocument(), title);
    title += " - " + LoadUiString(kStrSysx).toStdString();
}

bool CSysxView::SaveState(CFile& file)
{
    return WritePlacement(file);
}

bool CSysxView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    // The size is checked first, so a state of another length is refused before anything is read
    // or moved.
    if (size != sizeof wp || !ReadPlacement(file, size, wp))
        return false;
    RestorePlacement(wp);
    return true;
}

void CSysxView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // A maximized frame keeps its size; otherwise it opens just large enough for the list and the
    // buttons.
    if (QMdiSubWindow* frame = GetChildFrame(); frame && !frame->isMaximized())
        frame->resize(m_initialFrame);
}

CSeq* CSysxView::GetSong() const { return m_song; }

QPushButton* CSysxView::GetButton(int id) const
{
    // Ids run from 1, the array from 0; any other id, the list's 0 included, gives null.
    return id >= kSendId && id <= kDeleteId ? m_buttons[id - 1] : nullptr;
}

int CSysxView::GetSelectedSlot() const
{
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void CSysxView::SelectSlot(int slot)
{
    if (slot < 0 || slot >= CSysxBankModel::kSlots)
        return;
    m_list->setCurrentIndex(m_model->index(slot));
}

void CSysxView::RefreshRows(int slot)
{
    // A negative slot means all rows: the selected row is kept, or row 0 taken when there is none.
    // Otherwise one row is refreshed and becomes the current one.
    if (slot < 0) {
        const int keep = GetSelectedSlot();
        m_model->RefreshAll();
        slot = keep >= 0 ? keep : 0;
    } else {
        m_model->RefreshRow(slot);
    }
    SelectSlot(slot);
    // Called directly because currentChanged stays silent when the row is the same, as after its
    // bank was deleted.
    UpdateButtons(slot);
    m_list->viewport()->update();
}

void CSysxView::UpdateButtons(int slot)
{
    const bool has = m_model->BankAt(slot) != nullptr;
    for (int id : {kSendId, kAutoId, kPortId, kDeleteId})
        GetButton(id)->setEnabled(has);
    GetButton(kSendAllId)->setEnabled(true);
}

void CSysxView::SetModified()
{
    if (CTunemillDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

bool CSysxView::SendBank(int slot)
{
    return SendSysxBank(m_song, slot);
}

void CSysxView::SendAllBanks()
{
    SendAllSysxBanks(m_song);
}

void CSysxView::EditPort(CSysxBank* bank, int slot)
{
    // With no output port the range would be 1..0, which no value satisfies: at least 1..1.
    CPropInt port(bank->GetPort() + 1, 1, std::max(1, ViewTransport(GetDocument()).GetMidiOutPortCount()));
    CSinglePropDlg dlg(&port, kStrBankPort, kStrBankPort, kPortHelpId, this);
    // The dialog counts ports from 1 and the bank from 0: an entry of 3 is stored as 2. Only OK
    // writes to the bank.
    if (dlg.DoModal() == IDOK)
        bank->SetPort(port.m_value - 1);
    RefreshRows(slot);
    SetModified();
}

void CSysxView::DeleteBank(CSysxBank* bank, int slot)
{
    // Nothing is deleted while the transport runs; without an installed host the refusal is
    // silent.
    if (ViewTransport(GetDocument()).IsRunning()) {
        if (IViewHost* host = IViewHost::GetInstalled())
            host->WarningMessageText(LoadUiString(kStrNotWhilePlaying).toStdString());
        return;
    }
    if (!bank)
        return;
    if (MessageBoxText(this, LoadUiString(kStrDeleteBank), windowTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The bank pointer must not be used from here on; the refresh goes by slot number and looks
    // the bank up anew.
    CSysxBank::Destroy(bank);
    RefreshRows(slot);
    SetModified();
}

void CSysxView::OnCommand(int id)
{
    const int slot = GetSelectedSlot();
    // Looked up afresh for each command, so no bank pointer outlives a deletion between two
    // commands.
    CSysxBank* bank = m_model->BankAt(slot);
    switch (id) {
    case kSendId:
        SendBank(slot);
        break;
    case kSendAllId:
        SendAllBanks();
        break;
    case kAutoId:
        if (bank) {
            bank->SetAutoSend(bank->GetAutoSend() ? 0 : 1);
            RefreshRows(slot);
            SetModified();
        }
        break;
    case kPortId:
        if (bank)
            EditPort(bank, slot);
        break;
    case kDeleteId:
        DeleteBank(bank, slot);
        break;
    default:
        return;
    }
    // Every known command ends with the focus back in the list, also after a dialog; an unknown id
    // leaves it alone.
    m_list->setFocus(Qt::OtherFocusReason);
}

int CSysxView::CommandOfKey(const QKeyEvent* e)
{
    // Shift is not among these, so Shift+S acts like S, while Ctrl+S stays free for others.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    switch (e->key()) {
    case Qt::Key_S: return kSendId;
    case Qt::Key_L: return kSendAllId;
    case Qt::Key_A: return kAutoId;
    case Qt::Key_P: return kPortId;
    case Qt::Key_D: return kDeleteId;
    default: return 0;
    }
}

bool CSysxView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_list && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The view's keys come before the list's own.
        if (const int id = CommandOfKey(key)) {
            // The key is consumed even when its button is disabled; passed on, the letter would
            // start the list's own type-ahead search.
            if (QPushButton* b = GetButton(id); b && b->isEnabled())
                OnCommand(id);
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // The zero timer lets this key event finish before the command opens its message box.
            // With this as the context object, the call is dropped if the view is destroyed first.
            if (GetButton(kDeleteId)->isEnabled())
                QTimer::singleShot(0, this, [this] { OnCommand(kDeleteId); });
            else
                MessageBeep();
            return true;
        }
    }
    return CView::eventFilter(watched, e);
}

void CSysxView::keyPressEvent(QKeyEvent* e)
{
    // Serves letters that reach the view itself and not the list's event filter.
    if (const int id = CommandOfKey(e)) {
        if (QPushButton* b = GetButton(id); b && b->isEnabled())
            OnCommand(id);
        return;
    }
    CView::keyPressEvent(e);
}

void CSysxView::focusInEvent(QFocusEvent*)
{
    m_list->setFocus(Qt::OtherFocusReason);
}

void CSysxView::resizeEvent(QResizeEvent*)
{
    const int w = W(), h = H();
    // Starts below the heading line and leaves half a line free at the bottom. With h = 16 and a
    // view 212 high, the list is 212 - 20 - 8 = 184 high; a very low view still gets one line.
    m_list->setGeometry(14 * w, 5 * h / 4, 64 * w, std::max(h, height() - 5 * h / 4 - h / 2));
}

void CSysxView::paintEvent(QPaintEvent*)
{
    const int w = W(), h = H();
    QPainter p(this);
    p.fillRect(rect(), ToQColor(GetSysColor(COLOR_BTNFACE)));
    p.setFont(CInterfaceFont::Normal());
    p.setPen(ToQColor(GetSysColor(COLOR_BTNTEXT)));
    const int top = 0, lineH = 5 * h / 4;
    // The list's frame moves its rows right of its own left edge.
    const int x0 = m_list->geometry().left() + m_list->viewport()->geometry().left() - 14 * w;
    auto head = [&](int id, int x, Qt::Alignment align) {
        const QString text = LoadUiString(id);
        // For right-aligned headings x is the right edge of the text, for the others the left.
        const QRect box = align & Qt::AlignRight ? QRect(x0 + x - 20 * w, top, 20 * w, lineH) : QRect(x0 + x, top, 20 * w, lineH);
        p.drawText(box, align | Qt::AlignVCenter, text);
    };
    // The delegate's columns 0, 5, 48, 49 and 54, each moved right by the 14 * w at which the list
    // begins.
    head(kStrHeadBank, 14 * w, Qt::AlignLeft);
    head(kStrSysxHeadName, 19 * w, Qt::AlignLeft);
    head(kStrHeadLength, 62 * w, Qt::AlignRight);
    head(kStrHeadAuto, 63 * w, Qt::AlignLeft);
    head(kStrHeadPort, 68 * w, Qt::AlignLeft);
}
