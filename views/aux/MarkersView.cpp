/*
 * Shows the song's markers as list rows and turns the tool bar, keys and menu commands into
 * undoable edits. Rows are read live through Markers() whenever they are counted, painted or
 * compared, so the row numbers hold only until the list changes. Deleting and locking gather one
 * action per selected marker in a composite, push it as a single undo step and then Refill.
 * Headings and rows take their positions from the same Columns(), so the two stay in line.
 * OnCmdMsg is the entry for the commands, and also answers whether a button is enabled.
 */
#include "views/aux/MarkersView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/ModifyMarker.h"
#include "editing/RemoveMarker.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/MarkerDlg.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"
#include "views/aux/MarkerRows.h"
#include "views/aux/MarkersViewFactory.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/ToolFaces.h"

#include <QGuiApplication>
#include <QListView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <memory>

namespace {

// Printing shares three of these texts but takes its measure:beat:tick heading from id 16744, so a
// change to 16760 alters the screen only.
enum { kStrListHeadSmpte = 16758, kStrListHeadLock = 16759, kStrListHeadMbt = 16760, kStrListHeadName = 16761 };

// Kept at 1 or more, because the whole layout is multiples of this width and would collapse at 0.
int CharWidth()
{
    return std::max(1, CInterfaceFont::BoldAvgCharWidth());
}

int LineHeight()
{
    return std::max(1, CInterfaceFont::LineHeight());
}

// Our own faces of the tool-bar buttons (16 x 15): a flag with a plus, a cross, a pen, a lock.
QIcon MarkersToolFace(int id)
{
    // The lock face returns early, as the flag and the corner mark belong only to the other
    // buttons. Any id that is neither insert nor delete gets the change mark.
    return PaintToolFace([id](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        if (id == ID_MARKER_LOCK) {
            DrawLockPicture(p, QRect(1, 0, 14, 15));
            return;
        }
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(2.5, 1), QPointF(2.5, 14));
        p.setBrush(QColor(220, 40, 40));
        const QPointF flag[] = {{3, 1.5}, {9, 4}, {3, 6.5}};
        p.drawPolygon(flag, 3);
        DrawListToolMark(p, id == CMarkersView::ID_INSERT   ? EListToolMark::kInsert
                            : id == CMarkersView::ID_DELETE ? EListToolMark::kDelete
                                                            : EListToolMark::kChange, 2);
    });
}

// Adds L for the lock command to the insert, delete and properties keys that EditKeys sets up.
CAuxListView::SKeys MarkersKeys()
{
    CAuxListView::SKeys keys =
        CAuxListView::EditKeys(CMarkersView::ID_INSERT, CMarkersView::ID_DELETE, CMarkersView::ID_PROPERTIES);
    keys.letters.emplace_back(Qt::Key_L, ID_MARKER_LOCK);
    return keys;
}

bool MarkersTransportRunning(const CTunemillDoc* doc)
{
    return ViewTransport(doc).IsRunning();
}

// Override cursors are stacked, so each set needs exactly one restore. Doing it in the destructor
// covers the early returns of the edit methods as well.
class CWaitCursor {
public:
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Refill waits for the constructor body: virtual calls such as ItemCount reach this class's
// versions only once the base constructor has finished. Register makes the view findable through
// FindFor, and the destructor takes it out again with the same document.
CMarkersView::CMarkersView(CTunemillDoc* doc, QWidget* parent)
    : CAuxListView(doc, {ID_INSERT, ID_DELETE, ID_PROPERTIES, 0,
                         ID_MARKER_LOCK}, MarkersToolFace, MarkersKeys(), parent)
{
    GetList()->setObjectName(QStringLiteral("MarkersList"));
    Register(doc, this);
    Refill();
}

CMarkersView::~CMarkersView()
{
    SaveStateToRegistry();
    Unregister(GetDocument(), this);
}

// Null without a document or a song. ItemCount turns that into 0 rows, which is what allows
// ItemTime and PaintRow to use the list unchecked.
CMarkerList* CMarkersView::Markers() const
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    return song ? song->GetMarkers() : nullptr;
}

void CMarkersView::OnInitialUpdate()
{
    Refill();
    if (QMdiSubWindow* frame = GetChildFrame(); frame && !frame->isMaximized()) {
        // Sizes the frame in font units: with w = 7 and h = 16 it becomes 3 + 511 = 514 wide, and
        // 192 plus the tool bar high. A maximised frame keeps its size.
        const int w = CharWidth(), h = LineHeight();
        frame->resize(w / 2 + 73 * w, 12 * h + ToolBarHeight());
    }
    GetList()->setFocus();
}

// Leaves one line above the list for the headings that paintEvent draws, and half a line below it.
// With w = 7 and a width of 514 the list starts at 3 and is 514 - 7 - 3 = 504 wide, which leaves 7
// on the right.
QRect CMarkersView::ListRect() const
{
    const int w = CharWidth(), h = LineHeight();
    const int top = ToolBarHeight();
    return QRect(w / 2, top + h, width() - w - w / 2, height() - top - h / 2 - h);
}

void CMarkersView::paintEvent(QPaintEvent*)
{
    // The column headings above the list.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(CInterfaceFont::Normal());
    const int w = CharWidth(), h = LineHeight();
    const int y = ToolBarHeight();
    // The headings are painted on the view but the rows inside the list, so the origin is the
    // list's left edge plus 2 pixels. From there the same multiples of w serve both.
    const int x0 = w / 2 + 2;
    const int flags = Qt::AlignTop | Qt::TextSingleLine;
    p.drawText(QRect(x0 + w, y, 12 * w, h), flags | Qt::AlignLeft, LoadUiString(kStrListHeadSmpte));
    p.drawText(QRect(x0 + 13 * w, y, 3 * w, h), flags | Qt::AlignLeft, LoadUiString(kStrListHeadLock));
    const SMarkerColumns columns = Columns();
    // The box runs from the end of the lock column at 15w to mbtRight and is right-aligned, as the
    // times below it are.
    p.drawText(QRect(x0 + 15 * w, y, (columns.mbtRight - 15) * w, h), flags | Qt::AlignRight,
               LoadUiString(kStrListHeadMbt));
    // In a view narrower than the start of the name column the width would turn negative, hence
    // the floor of 0.
    p.drawText(QRect(x0 + columns.textLeft * w, y, std::max(0, width() - x0 - columns.textLeft * w), h),
               flags | Qt::AlignLeft, LoadUiString(kStrListHeadName));
}

// 29 and 30 are the starting columns. A long heading text moves them right, and since PaintRow
// asks here too, the rows move along with the headings.
SMarkerColumns CMarkersView::Columns()
{
    return FitMarkerColumns({29, 30}, LoadUiString(kStrListHeadMbt));
}

int CMarkersView::ItemCount() const
{
    const CMarkerList* markers = Markers();
    return markers ? markers->GetCount() : 0;
}

bool CMarkersView::IsItemInSelection(int row) const
{
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    return selection && selection->IsMarkerInRange(row);
}

// The row must be below ItemCount; nothing is checked here. The list is asked for the time, not
// the marker, because a locked marker's tick depends on the tempo.
int32_t CMarkersView::ItemTime(int row) const
{
    const CMarkerList* markers = Markers();
    return markers->GetTime(markers->GetEntry(row));
}

// Gives -1 only when there are no markers. A negative index from the list is raised to 0, so
// otherwise there is a row to go to.
int CMarkersView::ItemAtTick(int32_t tick) const
{
    const CMarkerList* markers = Markers();
    if (!markers || markers->GetCount() == 0)
        return -1;
    return std::max(0, markers->IndexAtTick(tick));
}

QString CMarkersView::RowText(int row) const
{
    const CMarkerList* markers = Markers();
    if (!markers || row < 0 || row >= markers->GetCount())
        return QString();
    const CMarker& marker = markers->GetEntry(row);
    CSeq* song = markers->GetSeq();
    const int32_t tick = markers->GetTime(marker);
    // An unlocked marker leaves its second field empty but keeps the tab, so the time and name
    // stay in the same fields.
    return MarkerSmpteText(song, tick) + '\t' + (marker.IsLocked() ? QStringLiteral("L") : QString()) + '\t' +
           MarkerMbtText(song, tick) + '\t' + MarkerRowName(marker.GetName());
}

void CMarkersView::PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const
{
    const CMarkerList* markers = Markers();
    const CMarker& marker = markers->GetEntry(row);
    PaintMarkerRow(p, option.rect, markers->GetSeq(), markers->GetTime(marker), marker.IsLocked(),
                   MarkerRowName(marker.GetName()), Columns());
}

// Counts the locked rows and compares with the size of the selection: 3 selected with 2 locked
// gives 2, with 3 locked gives 1. A row past the end of the list counts as not locked.
int CMarkersView::GetSelectionLockState() const
{
    const CMarkerList* markers = Markers();
    const std::vector<int> rows = SelectedRows();
    if (!markers || rows.empty())
        return 2;
    int locked = 0;
    for (int row : rows)
        if (row < markers->GetCount() && markers->GetEntry(row).IsLocked())
            ++locked;
    if (locked == 0)
        return 0;
    return locked == static_cast<int>(rows.size()) ? 1 : 2;
}

bool CMarkersView::DeleteSelected()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    const std::vector<int> rows = SelectedRows();
    if (!song || rows.empty())
        return false;
    CWaitCursor wait;
    auto composite = std::make_unique<CUndoComposite>(kStrDeleteMarker);
    // Goes from the last selected row to the first, so a removal does not shift the rows still to
    // come: with rows 2 and 5, taking out 5 leaves 2 where it was. This relies on SelectedRows
    // being in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (CRemoveMarker* action = CRemoveMarker::Create(song, *it, this))
            composite->Add(action);
    // When no action could be created there is nothing to undo, so no empty step is pushed.
    if (composite->GetCount() == 0)
        return false;
    // The history owns the composite only after a successful Push. Without the release it would be
    // freed twice; after a failed Push the unique_ptr frees it.
    const bool pushed = doc->GetUndoHistory().Push(composite.get());
    if (pushed)
        composite.release();
    // The actions were created with this view as their sender, so it refreshes its own rows here
    // instead of relying on the notice to the other views.
    Refill();
    return pushed;
}

bool CMarkersView::LockOrUnlockSelected()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CMarkerList* markers = Markers();
    const std::vector<int> rows = SelectedRows();
    if (!song || !markers || rows.empty())
        return false;
    // The direction is settled once, before anything changes. Of three markers with one locked the
    // state is 2, so lock is false: the locked one is unlocked and the other two are skipped below
    // as already right.
    const bool lock = GetSelectionLockState() == 0;
    CWaitCursor wait;
    auto composite = std::make_unique<CUndoComposite>(kStrChangeMarker);
    // Each change re-sorts the live list, so the selected markers are found again by value.
    std::unique_ptr<CMarkerList, void (*)(CMarkerList*)> snapshot(markers->Clone(song), CMarkerList::Destroy);
    if (!snapshot)
        return false;
    for (int d : rows) {
        if (d >= snapshot->GetCount())
            continue;
        // The selected row numbers belong to the order before the first change, so they index the
        // snapshot, never the live list.
        CMarker m = snapshot->GetEntry(d);
        int index = d;
        // Tries the old row first and searches by value only if another marker has moved there.
        if (index >= markers->GetCount() || !(markers->GetEntry(index) == m))
            index = markers->Find(m);
        // Skips a marker that is no longer found, and one already in the wanted state, which would
        // only add an action without effect.
        if (index < 0 || m.IsLocked() == lock)
            continue;
        // The tick is read before the lock changes and set again afterwards, so that the marker
        // keeps its place although its time is now held under the other lock state. Reading it
        // after SetLocked could give another position.
        const int32_t tick = markers->GetTime(m);
        m.SetLocked(lock);
        markers->SetTime(m, tick);
        if (CModifyMarker* action = CModifyMarker::Create(song, index, m, this))
            composite->Add(action);
    }
    snapshot.reset();
    bool pushed = false;
    if (composite->GetCount() > 0 && doc->GetUndoHistory().Push(composite.get())) {
        composite.release();
        pushed = true;
    }
    Refill();
    update();
    return pushed;
}

// Needs exactly one selected row. The dialog works on a copy, so cancelling leaves the song as it
// was, and only an accepted copy goes through the undoable change.
bool CMarkersView::EditSelected()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CMarkerList* markers = Markers();
    const std::vector<int> rows = SelectedRows();
    if (!song || !markers || rows.size() != 1 || rows.front() >= markers->GetCount())
        return false;
    const int index = rows.front();
    CMarker copy = markers->GetEntry(index);
    if (!RunMarkerDialog(song, copy, window()))
        return false;
    // Every view hears of it, this one too: its rows show the changed marker.
    return ModifyMarkerUndoable(song, index, copy, nullptr);
}

// With a ui object the call only reports the command's state; without one it carries the command
// out. True means the id belongs to this view, not that the edit succeeded, since the results of
// the edit methods are dropped.
bool CMarkersView::OnCmdMsg(int id, CCmdUI* ui)
{
    switch (id) {
    case ID_INSERT:
        if (ui) {
            ui->Enable(true);
        } else {
            CTunemillDoc* doc = GetDocument();
            InsertMarkerAtNow(doc ? doc->GetSong() : nullptr, MarkersTransportRunning(doc), window());
        }
        return true;
    case ID_DELETE:
        if (ui)
            ui->Enable(!SelectedRows().empty());
        else
            DeleteSelected();
        return true;
    case ID_MARKER_LOCK:
        if (ui) {
            ui->Enable(!SelectedRows().empty());
            // The three lock states are passed on directly as check states. State 2 also stands
            // for an empty selection, but then the button is disabled anyway.
            ui->SetCheck(GetSelectionLockState());
        } else {
            LockOrUnlockSelected();
        }
        return true;
    case ID_PROPERTIES:
        if (ui)
            ui->Enable(SelectedRows().size() == 1);
        else
            EditSelected();
        return true;
    case ID_CONFIGURE_PRINT_FONT:
        if (ui)
            ui->Enable(true);
        else
            ConfigurePrintFont(window());
        return true;
    case ID_FILE_PRINT:
        if (ui)
            ui->Enable(true);
        else
            PrintList();
        return true;
    case ID_FILE_PRINT_PREVIEW:
        // Preview needs a stopped transport and at least one marker, unlike printing itself.
        if (ui)
            ui->Enable(!MarkersTransportRunning(GetDocument()) && ItemCount() > 0);
        else
            PrintPreview();
        return true;
    default:
        return false;
    }
}

// Sorting must come before the base class refreshes the rows. A marker locked at 5 seconds lies on
// beat 10 at 120 beats a minute but on beat 5 at 60, so a slower tempo can carry it in front of an
// unlocked marker on beat 8.
void CMarkersView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    // Locked markers move in ticks with the tempo.
    if (hint == hintTempoMap)
        if (CMarkerList* markers = Markers())
            markers->Sort();
    CAuxListView::OnUpdate(sender, hint, arg);
}

// Tempo counts because it alters the SMPTE time of unlocked markers and the ticks of locked ones;
// the timebase alters the tick part of the row texts.
bool CMarkersView::IsListHint(int hint) const
{
    return hint == hintTempoMap || hint == hintMarkers || hint == hintTimebase;
}

CAppViewFactory* CMarkersView::GetFactory()
{
    return GetMarkersViewFactory();
}

void CMarkersView::GetFrameTitle(std::string& title)
{
    AppendViewTitle(title, kStrTitle, "Markers");
}
