/*
 * Shows a song's items as rows of a list and keeps the list in step with the song's selection and
 * Now time. Row contents are fetched from the view on demand by a model and a delegate, which hold
 * no copy of them. Refill carries the song's state into the list, and OnSelectionChanged carries
 * the user's choice back into the song. The flag m_filling is set during both, so that a change
 * made by one does not set off the other. Tool buttons, keys and double clicks all end in
 * OnCmdMsg, after a test that the command is enabled.
 */
#include "views/aux/AuxListView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandTable.h"
#include "song/Seq.h"
#include "views/base/CmdUI.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/TimelineFrame.h"

#include <QAbstractListModel>
#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QToolBar>
#include <algorithm>

// The rows: a count and, when asked, a row's text; nothing is kept per row.
class CAuxRowModel : public QAbstractListModel {
public:
    explicit CAuxRowModel(CAuxListView* view) : QAbstractListModel(view), m_view(view) {}
    // Takes the count between the two reset calls, so that Qt drops its indexes, selection and
    // current row together with the old count. Until the next Reset the model keeps reporting this
    // count, even if the song's items change meanwhile.
    void Reset()
    {
        beginResetModel();
        m_count = m_view->ItemCount();
        endResetModel();
    }
    // A row has no children: the list is flat, and only the invalid root index has rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Two limits are tested because m_count dates from the last Reset, while the view may have
        // fewer items by now.
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_count || index.row() >= m_view->ItemCount())
            return QVariant();
        return m_view->RowText(index.row());
    }

private:
    CAuxListView* m_view;
    int m_count = 0;
};

// Paints a row through the view, only when the row is shown.
class CAuxRowDelegate : public QStyledItemDelegate {
public:
    explicit CAuxRowDelegate(CAuxListView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(CInterfaceFont::Normal());
        // A row whose item has gone since the last Reset gets its background but no contents.
        if (index.row() < m_view->ItemCount())
            m_view->PaintRow(*p, option, index.row());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            // One pixel less each way, because drawRect with a one-pixel pen draws its right and
            // bottom edges just outside the rectangle.
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(10, std::max(1, CInterfaceFont::LineHeight()));
    }

private:
    CAuxListView* m_view;
};

// In tools a 0 is a separator and any other number a command. Without tools no bar is made, and
// the loop below, which uses the bar unchecked, does not run.
CAuxListView::CAuxListView(CTunemillDoc* doc, const std::vector<int>& tools, QIcon (*face)(int), SKeys keys,
                           QWidget* parent)
    : CView(doc, parent), m_keys(std::move(keys))
{
    if (!tools.empty()) {
        m_toolBar = new QToolBar(this);
        m_toolBar->setIconSize(QSize(16, 15));
        m_toolBar->setFocusPolicy(Qt::NoFocus);
    }
    for (int id : tools) {
        if (!id) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(face ? face(id) : QIcon(), QString());
        if (const SCommandInfo* info = FindCommandInfo(id)) {
            const QString prompt = QString::fromUtf8(info->prompt);
            // The prompt holds the status text, a line break and the tool tip. Without a line
            // break indexOf gives -1, and both calls then return the whole prompt.
            action->setToolTip(prompt.mid(prompt.indexOf('\n') + 1));
            action->setStatusTip(prompt.left(prompt.indexOf('\n')));
        }
        // The command is tested again at the click, because the button shows the state of the last
        // UpdateToolButtons, which may be out of date.
        QObject::connect(action, &QAction::triggered, m_toolBar, [this, id] {
            if (IsCommandEnabled(id))
                OnCmdMsg(id, nullptr);
            UpdateToolButtons();
        });
        m_actions.emplace_back(id, action);
    }

    m_list = new QListView(this);
    m_model = new CAuxRowModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CAuxRowDelegate(this));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFont(CInterfaceFont::Normal());
    // Lets Qt measure one row and use its height for them all, which keeps long lists quick; the
    // delegate must therefore give every row the same size.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list has the focus, so key presses go to it; the filter sees them first.
    m_list->installEventFilter(this);
    setFocusProxy(m_list);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // After the click has moved the caret too: the caret's row is the Now time.
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The flag is tested when the signal arrives, not in the queued call: by then Refill has
        // already cleared it, and its own selection would be taken for the user's.
        if (!m_filling)
            QMetaObject::invokeMethod(this, [this] { OnSelectionChanged(); }, Qt::QueuedConnection);
    });
    QObject::connect(m_list, &QListView::doubleClicked, this, [this] {
        if (m_keys.returnCommand && IsCommandEnabled(m_keys.returnCommand))
            OnCmdMsg(m_keys.returnCommand, nullptr);
    });
}

CAuxListView::~CAuxListView() = default;

int CAuxListView::ToolBarHeight() const
{
    return m_toolBar ? m_toolBar->sizeHint().height() : 0;
}

QRect CAuxListView::ListRect() const
{
    const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int h = std::max(1, CInterfaceFont::LineHeight());
    const int top = ToolBarHeight();
    return QRect(w / 2, top + h / 2, width() - w, height() - top - h);
}

void CAuxListView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    if (isMinimized())
        return;
    if (m_toolBar)
        m_toolBar->setGeometry(0, 0, width(), ToolBarHeight());
    m_list->setGeometry(ListRect());
}

// Rebuilds the rows from the song. The model's reset loses the selection and the caret, so both
// are set again afterwards, the caret last and without touching the selection.
void CAuxListView::Refill()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    m_filling = true;
    m_list->setUpdatesEnabled(false);
    m_model->Reset();
    const int count = RowCount();
    // The selected rows as runs, selected at once.
    QItemSelection runs;
    int start = -1;
    // Runs one step past the last row, to close a run that reaches it. With rows 1, 2 and 4 of 5
    // selected, step 3 closes 1 to 2 and step 5 closes 4 to 4.
    for (int i = 0; i <= count; ++i) {
        const bool in = i < count && IsItemInSelection(i);
        if (in && start < 0)
            start = i;
        if (!in && start >= 0) {
            runs.select(m_model->index(start), m_model->index(i - 1));
            start = -1;
        }
    }
    m_list->selectionModel()->select(runs, QItemSelectionModel::ClearAndSelect);
    if (song && count > 0)
        MoveCaretToNow(song->GetNow());
    m_list->setUpdatesEnabled(true);
    m_filling = false;
    UpdateToolButtons();
}

// The count as of the last Reset, which is what the list's indexes are valid for; ItemCount asks
// the view anew.
int CAuxListView::RowCount() const
{
    return m_model->rowCount(QModelIndex());
}

std::vector<int> CAuxListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection())
        for (int i = range.top(); i <= range.bottom(); ++i)
            rows.push_back(i);
    // Qt keeps the ranges in no fixed order; OnSelectionChanged relies on the front being the
    // first row and the back the last.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CAuxListView::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_model->index(row), m_model->index(row));
    // The caret goes to the last row named, with NoUpdate so that moving it does not select
    // anything. It is moved before the selection, whose signal leads to OnSelectionChanged.
    if (!rows.empty())
        m_list->selectionModel()->setCurrentIndex(m_model->index(rows.back()), QItemSelectionModel::NoUpdate);
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int CAuxListView::GetCaretRow() const
{
    return m_list->currentIndex().row();
}

void CAuxListView::MoveCaretToNow(int32_t now)
{
    if (RowCount() == 0)
        return;
    // A time beyond the last item gives the last row; a negative result leaves the caret where it
    // is.
    const int row = std::min(ItemAtTick(now), RowCount() - 1);
    if (row < 0 || m_list->currentIndex().row() == row)
        return;
    // The old value is put back rather than false, because Refill calls this while its own flag is
    // set and still needs it.
    const bool filling = m_filling;
    m_filling = true;
    m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
    m_filling = filling;
}

void CAuxListView::OnSelectionChanged()
{
    UpdateToolButtons();
    if (m_filling)
        return;
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    const int caret = m_list->currentIndex().row();
    const int count = ItemCount();
    if (!song || !selection || caret < 0 || caret >= count)
        return;
    const int32_t t = ItemTime(caret);
    // While the transport runs, the Now time is left alone, so a click selects without moving the
    // playing position.
    if (!ViewTransport(doc).IsRunning())
        song->SetNow(t);
    const std::vector<int> rows = SelectedRows();
    m_filling = true;
    if (rows.empty()) {
        selection->SelectTimeRange(t, t);
    } else {
        const int32_t first = ItemTime(rows.front());
        const int last = rows.back();
        int32_t end;
        // The range reaches to just before the next row. With rows at 0, 480 and 960, selecting
        // the first two gives 0 to 959. The last row reaches to the song's last event, or only to
        // its own time if no event comes later.
        if (last + 1 < count)
            end = ItemTime(last + 1) - 1;
        else if (song->GetLastEventTime() > ItemTime(last))
            end = song->GetLastEventTime();
        else
            end = ItemTime(last);
        // Rows may share a time: with two at 480, selecting the first gives an end of 479, which
        // is raised to 480 so that the range does not run backwards.
        selection->SelectTimeRange(first, std::max(first, end));
    }
    // Naming this view as the sender makes OnUpdate skip the Refill, which would reset the model
    // right after the user's click.
    doc->GetSelectionHolder()->NotifyChanged(this);
    m_filling = false;
}

// With a CCmdUI the message only asks for the command's state; with null it runs the command. A
// command that nobody handles counts as disabled.
bool CAuxListView::IsCommandEnabled(int id)
{
    CCmdUI ui(id);
    return OnCmdMsg(id, &ui) && ui.IsEnabled();
}

void CAuxListView::UpdateToolButtons()
{
    for (auto& [id, action] : m_actions) {
        CCmdUI ui(id);
        // A command without a handler leaves its button as it was.
        if (!OnCmdMsg(id, &ui))
            continue;
        action->setEnabled(ui.IsEnabled());
        // A check of 0 makes a plain button, any other value one that can be checked; only 1 shows
        // it checked.
        action->setCheckable(ui.GetCheck() != 0);
        action->setChecked(ui.GetCheck() == 1);
    }
}

// Runs the command from the event loop, once the key press has been dealt with, so that a dialog
// it opens does not run inside the event filter. The test is made at the key press and not
// repeated. A missing or disabled command beeps.
void CAuxListView::RunIfEnabled(int id)
{
    if (id && IsCommandEnabled(id))
        QMetaObject::invokeMethod(this, [this, id] {
            OnCmdMsg(id, nullptr);
            UpdateToolButtons();
        }, Qt::QueuedConnection);
    else
        MessageBeep();
}

bool CAuxListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is left out, so a capital letter works like a small one, while Ctrl or Alt with a
        // letter goes on to the list. The keys in the switch below work with any modifier.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: RunIfEnabled(m_keys.returnCommand); return true;
        case Qt::Key_Insert: RunIfEnabled(m_keys.insertCommand); return true;
        case Qt::Key_Delete: RunIfEnabled(m_keys.deleteCommand); return true;
        default: break;
        }
        if (mods == Qt::NoModifier)
            for (const auto& [letter, bound] : m_keys.letters)
                if (key->key() == letter) {
                    // The view's accelerators: the command runs when it is enabled. A copy is
                    // captured: the clang the fuzz build uses cannot capture a structured binding.
                    const int command = bound;
                    if (IsCommandEnabled(command))
                        QMetaObject::invokeMethod(this, [this, command] {
                            OnCmdMsg(command, nullptr);
                            UpdateToolButtons();
                        }, Qt::QueuedConnection);
                    // The letter is consumed even when its command is disabled, without a beep;
                    // otherwise the list would take it for its search by typed text.
                    return true;
                }
    }
    return CView::eventFilter(watched, event);
}

void CAuxListView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    if (hint == hintSelection) {
        if (sender != this)
            Refill();
    } else if (hint == hintNow) {
        // For this hint the argument is the new Now time. Moving the caret is enough, as the rows
        // and their selection have not changed.
        MoveCaretToNow(static_cast<int32_t>(arg));
    } else if (IsListHint(hint)) {
        Refill();
    }
}

// Gives each command two keys: Insert and A, Delete and D, Return and C. The change command also
// runs on a double click, which uses returnCommand.
CAuxListView::SKeys CAuxListView::EditKeys(int insertCommand, int deleteCommand, int changeCommand)
{
    SKeys keys;
    keys.returnCommand = changeCommand;
    keys.insertCommand = insertCommand;
    keys.deleteCommand = deleteCommand;
    keys.letters = {{Qt::Key_A, insertCommand}, {Qt::Key_C, changeCommand}, {Qt::Key_D, deleteCommand}};
    return keys;
}

void CAuxListView::DrawTabbedRow(QPainter& p, const QRect& rect, const QString& text, int tabChars)
{
    const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    // Tab stops are counted in average bold characters: at 6 pixels each, a tabChars of 10 puts a
    // stop every 60 pixels from the text's left edge.
    option.setTabStopDistance(tabChars * w);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(QRectF(rect.adjusted(w / 2, 0, 0, 0)), text, option);
}

void CAuxListView::AppendViewTitle(std::string& title, int strId, const char* fallback) const
{
    BeginTimelineFrameTitle(GetDocument(), title);
    const QString name = LoadUiString(strId);
    // The fallback keeps the title from ending without a name when the string resource is empty.
    title += name.isEmpty() ? std::string(fallback) : name.toStdString();
}

void DrawListToolMark(QPainter& p, EListToolMark mark, int dy)
{
    // The pen and the antialiasing set here must not carry over to what the caller paints next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (mark) {
    case EListToolMark::kInsert:
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(QPointF(12, 4 + dy), QPointF(12, 12 + dy));
        p.drawLine(QPointF(8, 8 + dy), QPointF(16, 8 + dy));
        break;
    case EListToolMark::kDelete:
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(QPointF(9, 5 + dy), QPointF(15, 12 + dy));
        p.drawLine(QPointF(15, 5 + dy), QPointF(9, 12 + dy));
        break;
    case EListToolMark::kChange:
        p.setPen(QPen(QColor(0, 64, 160), 2));
        p.drawLine(QPointF(9, 13), QPointF(15, 4 + dy));
        break;
    }
    p.restore();
}

bool CPlacementStateView::SaveState(CFile& file)
{
    try {
        // A failed write is reported as false instead of an exception; exceptions of other types
        // pass through.
        return WritePlacement(file);
    } catch (const CFileException&) {
        return false;
    }
}

bool CPlacementStateView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    // The size must match the structure exactly, and the window is moved only after a complete
    // read, so unsuitable data leaves the placement as it is.
    if (size != sizeof wp || !ReadPlacement(file, size, wp))
        return false;
    RestorePlacement(wp);
    return true;
}
