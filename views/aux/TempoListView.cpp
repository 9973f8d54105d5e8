#include "views/aux/TempoListView.h"

#include "document/TunemillDoc.h"
#include "editing/EditMessages.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/dialogs/TempoDlg.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "views/aux/TempoTexts.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

// The rows of the song's tempo map, their texts made when they are shown.
class CTempoRowModel : public QAbstractListModel {
public:
    explicit CTempoRowModel(QObject* parent) : QAbstractListModel(parent) {}
    void Reset(CSeq* song)
    {
        beginResetModel();
        m_song = song;
        m_count = song && song->GetTempoMap() ? song->GetTempoMap()->GetCount() : 0;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_song || index.row() < 0 || index.row() >= m_count)
            return QVariant();
        const CTempoMap* map = m_song->GetTempoMap();
        if (!map || index.row() >= map->GetCount())
            return QVariant();
        return QString::fromStdString(TempoRowText(m_song, map->GetEntry(index.row())));
    }

private:
    CSeq* m_song = nullptr;
    int m_count = 0;
};

CTempoListView::CTempoListView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    m_list = new QListView(this);
    m_model = new CTempoRowModel(m_list);
    m_list->setModel(m_model);
    m_list->setObjectName(QStringLiteral("TempoList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFont(CInterfaceFont::Normal());
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->installEventFilter(this);
    // After the click has moved the caret too: the caret's row is the Now time.
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_filling)
            QMetaObject::invokeMethod(this, [this] { OnSelectionChanged(); }, Qt::QueuedConnection);
    });
    QObject::connect(m_list, &QListView::doubleClicked, this, [this] {
        CCmdUI ui(ID_TEMPO_PROPERTIES);
        if (OnCmdMsg(ID_TEMPO_PROPERTIES, &ui) && ui.IsEnabled())
            OnCmdMsg(ID_TEMPO_PROPERTIES, nullptr);
    });
    Refill();
}

void CTempoListView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    m_list->setGeometry(rect());
}

void CTempoListView::Refill()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    m_filling = true;
    m_list->setUpdatesEnabled(false);
    m_model->Reset(song);
    if (map) {
        // The selected rows as runs, selected at once.
        QItemSelection runs;
        int start = -1;
        for (int i = 0; i <= map->GetCount(); ++i) {
            const bool in = i < map->GetCount() && selection && selection->IsTempoInRange(i);
            if (in && start < 0)
                start = i;
            if (!in && start >= 0) {
                runs.select(m_model->index(start), m_model->index(i - 1));
                start = -1;
            }
        }
        m_list->selectionModel()->select(runs, QItemSelectionModel::ClearAndSelect);
        MoveCaretToNow(song->GetNow());
    }
    m_list->setUpdatesEnabled(true);
    m_filling = false;
}

int CTempoListView::RowCount() const
{
    return m_model->rowCount(QModelIndex());
}

QString CTempoListView::RowText(int row) const
{
    return m_model->data(m_model->index(row), Qt::DisplayRole).toString();
}

std::vector<int> CTempoListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection())
        for (int i = range.top(); i <= range.bottom(); ++i)
            rows.push_back(i);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CTempoListView::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_model->index(row), m_model->index(row));
    if (!rows.empty())
        m_list->selectionModel()->setCurrentIndex(m_model->index(rows.back()), QItemSelectionModel::NoUpdate);
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CTempoListView::MoveCaretToNow(int32_t now)
{
    CTunemillDoc* doc = GetDocument();
    CTempoMap* map = doc && doc->GetSong() ? doc->GetSong()->GetTempoMap() : nullptr;
    if (!map || map->GetCount() == 0 || RowCount() == 0)
        return;
    const int row = std::min(map->IndexAtTick(now), RowCount() - 1);
    if (m_list->currentIndex().row() != row) {
        const bool filling = m_filling;
        m_filling = true;
        m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
        m_filling = filling;
    }
}

void CTempoListView::OnSelectionChanged()
{
    if (m_filling)
        return;
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    const int caret = m_list->currentIndex().row();
    if (!map || !selection || caret < 0 || caret >= map->GetCount())
        return;
    const int32_t t = map->GetEntry(caret).tick;
    IViewHost* host = IViewHost::GetInstalled();
    if (!(host && host->IsTransportRunning()))
        song->SetNow(t);
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        selection->SelectTimeRange(t, t);
    } else {
        const int32_t first = map->GetEntry(rows.front()).tick;
        const int last = rows.back();
        int32_t end;
        if (last + 1 < map->GetCount())
            end = map->GetEntry(last + 1).tick - 1;
        else if (song->GetLastEventTime() > map->GetEntry(last).tick)
            end = song->GetLastEventTime();
        else
            end = map->GetEntry(last).tick;
        m_filling = true;
        selection->SelectTimeRange(first, std::max(first, end));
        m_filling = false;
    }
    m_filling = true;
    doc->GetSelectionHolder()->NotifyChanged(this);
    m_filling = false;
}

bool CTempoListView::DeleteSelected()
{
    CTunemillDoc* doc = GetDocument();
    CTempoMap* map = doc && doc->GetSong() ? doc->GetSong()->GetTempoMap() : nullptr;
    const std::vector<int> rows = SelectedRows();
    if (!map || rows.empty() || rows.front() == 0)
        return false;
    CTempoMap* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(
        CUndoDupeAndSwap::CreateForTempoMap(kStrChangeTempo, doc->GetSelection(), map, &copy));
    bool ok = step && copy;
    for (auto it = rows.rbegin(); ok && it != rows.rend(); ++it)
        ok = copy->RemoveEntry(*it);
    if (ok && step->CommitAndPush()) {
        step.release();
        Refill();
        return true;
    }
    EditWarning(kStrOutOfMemory);
    return false;
}

bool CTempoListView::OnCmdMsg(int id, CCmdUI* ui)
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    const std::vector<int> rows = SelectedRows();
    switch (id) {
    case ID_INSERT_TEMPO:
        if (ui)
            ui->Enable(true);
        else
            RunTempoDialog(song, true, this, window());
        return true;
    case ID_DELETE_TEMPO:
        if (ui)
            ui->Enable(!rows.empty() && rows.front() != 0);
        else
            DeleteSelected();
        return true;
    case ID_TEMPO_PROPERTIES:
        if (ui)
            ui->Enable(rows.size() == 1);
        else
            RunTempoDialog(song, false, this, window());
        return true;
    default:
        return false;
    }
}

void CTempoListView::RunIfEnabled(int id)
{
    CCmdUI ui(id);
    if (OnCmdMsg(id, &ui) && ui.IsEnabled())
        QMetaObject::invokeMethod(this, [this, id] { OnCmdMsg(id, nullptr); }, Qt::QueuedConnection);
    else
        MessageBeep();
}

bool CTempoListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: RunIfEnabled(ID_TEMPO_PROPERTIES); return true;
        case Qt::Key_Insert: RunIfEnabled(ID_INSERT_TEMPO); return true;
        case Qt::Key_Delete: RunIfEnabled(ID_DELETE_TEMPO); return true;
        default: break;
        }
    }
    return CView::eventFilter(watched, event);
}

void CTempoListView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    switch (hint) {
    case hintTempoMap:
        Refill();
        return;
    case hintSelection:
        if (sender != this)
            Refill();
        return;
    case hintNow:
        MoveCaretToNow(static_cast<int32_t>(arg));
        return;
    default:
        return;
    }
}
