/*
 * Shows the song's tempo map as a list and changes it through the tempo dialog or an undo step.
 * The map is looked up from the document whenever it is needed, and a row number is an index into
 * that map. Commands arrive in OnCmdMsg, with a CCmdUI to set their enabled state and without one
 * to run. Deletion edits the copy handed out by the undo step and then commits it.
 */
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
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "views/aux/TempoTexts.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"

#include <QListView>
#include <QStyleOptionViewItem>
#include <memory>

namespace {

CAuxListView::SKeys TempoKeys()
{
    CAuxListView::SKeys keys;
    keys.returnCommand = ID_TEMPO_PROPERTIES;
    keys.insertCommand = ID_TEMPO_INSERT;
    keys.deleteCommand = ID_TEMPO_DELETE;
    return keys;
}

} // namespace

CTempoListView::CTempoListView(CTunemillDoc* doc, QWidget* parent)
    : CAuxListView(doc, {}, nullptr, TempoKeys(), parent)
{
    GetList()->setObjectName(QStringLiteral("TempoList"));
    Refill();
}

CTempoMap* CTempoListView::Map() const
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    return song ? song->GetTempoMap() : nullptr;
}

int CTempoListView::ItemCount() const
{
    const CTempoMap* map = Map();
    return map ? map->GetCount() : 0;
}

bool CTempoListView::IsItemInSelection(int row) const
{
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    return selection && selection->IsTempoInRange(row);
}

int32_t CTempoListView::ItemTime(int row) const
{
    // Needs a map and a row below ItemCount().
    return Map()->GetEntry(row).tick;
}

int CTempoListView::ItemAtTick(int32_t tick) const
{
    const CTempoMap* map = Map();
    // -1 stands for no row, with no map or an empty one.
    return map && map->GetCount() > 0 ? map->IndexAtTick(tick) : -1;
}

QString CTempoListView::RowText(int row) const
{
    const CTempoMap* map = Map();
    if (!map || row < 0 || row >= map->GetCount())
        return QString();
    return QString::fromStdString(TempoRowText(GetDocument()->GetSong(), map->GetEntry(row)));
}

void CTempoListView::PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const
{
    DrawTabbedRow(p, option.rect, RowText(row), 12);
}

bool CTempoListView::DeleteSelected()
{
    CTunemillDoc* doc = GetDocument();
    CTempoMap* map = Map();
    const std::vector<int> rows = SelectedRows();
    // A selection that holds row 0 is refused as a whole. Looking at front() alone relies on the
    // rows being in ascending order.
    if (!map || rows.empty() || rows.front() == 0)
        return false;
    CTempoMap* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(
        CUndoDupeAndSwap::CreateForTempoMap(kStrChangeTempo, doc->GetSelection(), map, &copy));
    bool ok = step && copy;
    // Highest row first, since a removal shifts the rows after it: with rows 2 and 5, removing 2
    // first would leave 5 pointing at the old row 6.
    for (auto it = rows.rbegin(); ok && it != rows.rend(); ++it)
        ok = copy->RemoveEntry(*it);
    if (ok && step->CommitAndPush()) {
        // Once pushed, the step is no longer this function's to delete; after a failure the
        // unique_ptr still frees it.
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
    case ID_TEMPO_INSERT:
        if (ui)
            ui->Enable(true);
        else
            RunTempoDialog(song, true, window());
        return true;
    case ID_TEMPO_DELETE:
        // The same row 0 rule as in DeleteSelected, so the command is off when the deletion would
        // be refused.
        if (ui)
            ui->Enable(!rows.empty() && rows.front() != 0);
        else
            DeleteSelected();
        return true;
    case ID_TEMPO_PROPERTIES:
        if (ui)
            ui->Enable(rows.size() == 1);
        else
            RunTempoDialog(song, false, window());
        return true;
    default:
        return false;
    }
}

bool CTempoListView::IsListHint(int hint) const
{
    return hint == hintTempoMap;
}
