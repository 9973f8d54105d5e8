/*
 * Lists the song's meter and key changes and edits them from the tool bar and keys. Rows are read
 * from the live map, but an edit never touches that map directly: InsertChange, DeleteSelected and
 * ChangeSelected each pass a small function to EditMap, which runs it on a copy and swaps the copy
 * in as one undo step. MapOf gives null without a document or song, and the view then shows no
 * rows.
 */
#include "views/aux/MeterKeyView.h"

#include "document/TunemillDoc.h"
#include "editing/EditMessages.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/dialogs/MeterKeyDlg.h"
#include "instruments/PitchStr.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "views/aux/MeterKeyViewFactory.h"
#include "views/base/CmdUI.h"
#include "views/timeline/ToolFaces.h"

#include <QListView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <cstdio>
#include <memory>

namespace {

CMeterKeyMap* MapOf(CTunemillDoc* doc)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    return song ? song->GetMeterKeyMap() : nullptr;
}

// Our own faces of the tool-bar buttons (16 x 15): a time signature with a plus, a cross, a pen.
QIcon MeterKeyToolFace(int id)
{
    return PaintToolFace([id](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 9, 8), Qt::AlignCenter, QStringLiteral("4"));
        // The two boxes are 8 high and start at 0 and 7, overlapping by one pixel so that both
        // digits fit the 15 rows of the face.
        p.drawText(QRect(0, 7, 9, 8), Qt::AlignCenter, QStringLiteral("4"));
        DrawListToolMark(p, id == CMeterKeyView::ID_INSERT   ? EListToolMark::kInsert
                            : id == CMeterKeyView::ID_DELETE ? EListToolMark::kDelete
                                                             : EListToolMark::kChange, 0);
    });
}

} // namespace

// The beat value is a power of two: 6 beats with beatValue 3 in measure 12 give "   12", " 6/ 8"
// and the key name, separated by tabs. The clamp to 0..5 limits the lower figure to 1..32 and
// keeps the shift defined for odd values. A key name of up to 40 characters fits the row buffer.
QString MeterKeyRowText(const MeterKeyEntry& entry)
{
    char key[41] = {};
    CPitchStr::GetKeySigName(entry.key, key, sizeof key);
    char row[96];
    std::snprintf(row, sizeof row, "%5u\t%2d/%2d\t%s", static_cast<unsigned>(entry.measure), entry.beats,
                  1 << std::clamp(entry.beatValue, 0, 5), key);
    return QString::fromUtf8(row);
}

CMeterKeyView::CMeterKeyView(CTunemillDoc* doc, QWidget* parent)
    : CAuxListView(doc, {ID_INSERT, ID_DELETE, ID_METER_KEY_CHANGE}, MeterKeyToolFace, EditKeys(ID_INSERT, ID_DELETE,
                         ID_METER_KEY_CHANGE),
                   parent)
{
    GetList()->setObjectName(QStringLiteral("MeterKeyList"));
    Register(doc, this);
    Refill();
}

// Saves the state while the view is still whole, then undoes the constructor's Register so that
// FindFor no longer returns it.
CMeterKeyView::~CMeterKeyView()
{
    SaveStateToRegistry();
    Unregister(GetDocument(), this);
}

void CMeterKeyView::OnInitialUpdate()
{
    Refill();
    // The frame's first size, unless it is maximised: room for the rows.
    if (QMdiSubWindow* frame = GetChildFrame(); frame && !frame->isMaximized()) {
        const int w = std::max(1, CInterfaceFont::BoldAvgCharWidth());
        const int h = std::max(1, CInterfaceFont::LineHeight());
        // With w = 7 and h = 16 this is 280 by 432.
        frame->resize(40 * w, 27 * h);
    }
    GetList()->setFocus();
}

int CMeterKeyView::ItemCount() const
{
    const CMeterKeyMap* map = MapOf(GetDocument());
    return map ? map->GetCount() : 0;
}

bool CMeterKeyView::IsItemInSelection(int row) const
{
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    return selection && selection->IsMeterInRange(row);
}

// Neither the map nor the row is checked, so callers must stay below ItemCount, which is 0 without
// a map.
int32_t CMeterKeyView::ItemTime(int row) const
{
    return MapOf(GetDocument())->GetEntry(row).start;
}

int CMeterKeyView::ItemAtTick(int32_t tick) const
{
    const CMeterKeyMap* map = MapOf(GetDocument());
    return map && map->GetCount() > 0 ? map->IndexAtTick(tick) : -1;
}

QString CMeterKeyView::RowText(int row) const
{
    const CMeterKeyMap* map = MapOf(GetDocument());
    if (!map || row < 0 || row >= map->GetCount())
        return QString();
    return MeterKeyRowText(map->GetEntry(row));
}

void CMeterKeyView::PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const
{
    // Draws the very string RowText returns, so the painted row and its text cannot drift apart.
    DrawTabbedRow(p, option.rect, RowText(row), 8);
}

// The edit gets the copy and returns whether it worked. Only then is the step committed and
// pushed; until that point the live map is unchanged, so a failed edit leaves nothing half done.
// After a successful push the step is released, as the history owns it now. Any failure, also a
// false from the edit itself, ends in the same warning.
template <class Edit>
bool CMeterKeyView::EditMap(Edit edit)
{
    CTunemillDoc* doc = GetDocument();
    CMeterKeyMap* map = MapOf(doc);
    if (!map)
        return false;
    CMeterKeyMap* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(
        CUndoDupeAndSwap::CreateForMeterKeyMap(kStrChangeMeterKey, doc->GetSelection(), map, &copy));
    if (step && copy && edit(*copy) && step->CommitAndPush()) {
        step.release();
        return true;
    }
    EditWarning(kStrOutOfMemory);
    return false;
}

bool CMeterKeyView::InsertChange()
{
    CTunemillDoc* doc = GetDocument();
    CMeterKeyMap* map = MapOf(doc);
    // An empty map has no change in force to start from, so there is nothing to copy below.
    if (!map || map->GetCount() == 0)
        return false;
    CSeq* song = doc->GetSong();
    // The dialog opens with the meter and key in force at the Now time but with the measure of
    // Now: with a change at measure 5 and Now in measure 9, it shows measure 9 and the values of
    // measure 5.
    MeterKeyEntry entry = map->GetEntry(map->IndexAtTick(song->GetNow()));
    // The Now time goes back to the start of the change in force, whatever the new one does.
    const int32_t before = entry.start;
    entry.measure = map->MeasureAt(song->GetNow());
    int meterChanged = 0, keyChanged = 0;
    CMeterKeyDlg dlg(entry, true, &meterChanged, &keyChanged, window());
    if (dlg.DoModal() != IDOK)
        return false;
    if (!EditMap([&](CMeterKeyMap& copy) { return copy.InsertEntry(entry); }))
        return false;
    // Reached only after a successful insert; cancelling or a failed edit leaves the Now time
    // alone.
    song->SetNow(before);
    if (meterChanged || keyChanged)
        Refill();
    return true;
}

bool CMeterKeyView::DeleteSelected()
{
    const std::vector<int> rows = SelectedRows();
    // The first change cannot be deleted, and a selection that includes it is refused as a whole.
    // As the rows ascend, looking at the front is enough.
    if (rows.empty() || rows.front() == 0)
        return false;
    const bool done = EditMap([&](CMeterKeyMap& copy) {
        // Removes from the last row up, so the remaining indexes stay valid. If one removal fails
        // the copy is not committed, so no change is deleted.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (*it != 0 && !copy.RemoveEntry(*it))
                return false;
        return true;
    });
    Refill();
    return done;
}

// Unlike deletion this also accepts the first row, but it needs exactly one selected.
bool CMeterKeyView::ChangeSelected()
{
    CMeterKeyMap* map = MapOf(GetDocument());
    const std::vector<int> rows = SelectedRows();
    if (!map || rows.size() != 1 || rows.front() >= map->GetCount())
        return false;
    const int index = rows.front();
    MeterKeyEntry entry = map->GetEntry(index);
    int meterChanged = 0, keyChanged = 0;
    CMeterKeyDlg dlg(entry, false, &meterChanged, &keyChanged, window());
    if (dlg.DoModal() != IDOK)
        return false;
    if (!EditMap([&](CMeterKeyMap& copy) { return copy.SetEntry(index, entry, true); }))
        return false;
    if (meterChanged || keyChanged)
        Refill();
    return true;
}

bool CMeterKeyView::OnCmdMsg(int id, CCmdUI* ui)
{
    // Carrying out an insert needs no selection, so it is not fetched then. The rows serve the
    // enable states only; the edit methods read the selection again.
    const std::vector<int> rows = ui || id != ID_INSERT ? SelectedRows() : std::vector<int>();
    switch (id) {
    case ID_INSERT:
        if (ui)
            ui->Enable(true);
        else
            InsertChange();
        return true;
    case ID_DELETE:
        // The same test as in DeleteSelected, so the button is enabled only for a selection that
        // method accepts.
        if (ui)
            ui->Enable(!rows.empty() && rows.front() != 0);
        else
            DeleteSelected();
        return true;
    case ID_METER_KEY_CHANGE:
        if (ui)
            ui->Enable(rows.size() == 1);
        else
            ChangeSelected();
        return true;
    default:
        return false;
    }
}

bool CMeterKeyView::IsListHint(int hint) const
{
    return hint == hintMeterKeyMap;
}

CAppViewFactory* CMeterKeyView::GetFactory()
{
    return GetMeterKeyViewFactory();
}

void CMeterKeyView::GetFrameTitle(std::string& title)
{
    AppendViewTitle(title, kStrTitle, "Meter/Key");
}
