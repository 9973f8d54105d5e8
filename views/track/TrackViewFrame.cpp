/*
 * Builds the track window's panes, wires them to each other and keeps them in step. OnCreateClient
 * does this from the constructor, then reads the stored state and sets the gutter controls to
 * match. The vertical zoom lives here in m_verticalZoom and is handed to the grid and the fader,
 * while horizontal zoom and snapping live in the ruler and are asked for when needed. OnCmdMsg
 * routes menu commands between the panes, and OnCommand takes those of the gutter. MakeState
 * gathers the settings into a record and ApplyState spreads one out again, so a new setting needs
 * a place in both.
 */
#include "views/track/TrackViewFrame.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "platform/sys/File.h"
#include "song/Track.h"
#include "views/track/ClipsView.h"
#include "views/track/ClipsViewEditor.h"
#include "views/track/TrackViewFactory.h"
#include "song/Seq.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimelineFrame.h"
#include "views/track/TrackPropsHeaderView.h"
#include "views/track/TrackView.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSplitterId = 0xE900;
constexpr int kDoubleClickColumnBar = CSplitterWnd::hSplitterBar1;
// Upper bound, in characters, for a grid width read from a stored record.
constexpr int kMaxGridChars = 1000;

// The vertical fader runs over the row factors 1 to 32, the horizontal one (logarithmic) over
// the ruler's zooms 1 to 1000; the snap button sits left of the horizontal zoom.
CTimelineGutter::SOptions GutterOptions()
{
    CTimelineGutter::SOptions o;
    o.buttons = {ID_ZOOM_IN_H, ID_ZOOM_OUT_H, ID_LASSO,
                 ID_ZOOM_IN_V, ID_ZOOM_OUT_V, ID_SNAP_TO_GRID};
    o.vertical = {1.0f, 32.0f, 2.0f, 0};
    o.horizontal = {1.0f, 1000.0f, 10.0f, 1};
    o.focusable = true;
    return o;
}

} // namespace

CTrackViewFrame::CTrackViewFrame(CTunemillDoc* doc, CTrackView* grid) : CTimelineFrame(doc)
{
    OnCreateClient(grid);
}

CTrackViewFrame::~CTrackViewFrame()
{
    // This body runs before the base destructors and before Qt deletes the child widgets, so the
    // panes can still be asked for their zooms and widths.
    SaveStateToRegistry();
}

CTrackView* CTrackViewFrame::GetTrackView() const
{
    // The cast gives null for an empty pane or one of another type, so callers test the result
    // even when the splitter exists.
    return m_splitter ? dynamic_cast<CTrackView*>(m_splitter->GetPane(1, 0)) : nullptr;
}

CTrackPropsHeaderView* CTrackViewFrame::GetHeader() const
{
    return m_splitter ? dynamic_cast<CTrackPropsHeaderView*>(m_splitter->GetPane(0, 0)) : nullptr;
}

QWidget* CTrackViewFrame::GetClipsView() const
{
    return m_splitter ? m_splitter->GetPane(1, 1) : nullptr;
}

CClipsView* CTrackViewFrame::GetClipsPane() const
{
    return dynamic_cast<CClipsView*>(GetClipsView());
}

QWidget* CTrackViewFrame::GetButton(int id) const
{
    return m_gutter ? m_gutter->GetButton(id) : nullptr;
}

CZoomFader* CTrackViewFrame::GetVerticalZoomControl() const
{
    return m_gutter ? m_gutter->GetVerticalZoom() : nullptr;
}

CZoomFader* CTrackViewFrame::GetHorizontalZoomControl() const
{
    return m_gutter ? m_gutter->GetHorizontalZoom() : nullptr;
}

int CTrackViewFrame::GetHorizontalZoom() const
{
    CTimeRulerView* ruler = GetTimeRuler();
    // Ruler zooms start at 1, so 0 can only mean that there is no ruler.
    return ruler ? ruler->GetZoom() : 0;
}

bool CTrackViewFrame::IsSnapEnabled() const
{
    CTimeRulerView* ruler = GetTimeRuler();
    return ruler && ruler->GetSnapGrid().IsEnabled();
}

int CTrackViewFrame::GetSnapMoveMode() const
{
    CTimeRulerView* ruler = GetTimeRuler();
    return ruler ? ruler->GetSnapMoveMode() : 1;
}

int CTrackViewFrame::GetSnapGridLength() const
{
    CTimeRulerView* ruler = GetTimeRuler();
    return ruler ? ruler->GetSnapGrid().GetGrid() : 1;
}

bool CTrackViewFrame::OnCreateClient(CTrackView* grid)
{
    const int L = CTrackView::LineHeight();
    const int W = CTrackView::CharWidth();
    m_splitter = new CSplitterWndEx(this, this);
    if (!m_splitter->CreateStatic(nullptr, 2, 2, SPLS_HSCROLL | SPLS_VSCROLL, kSplitterId))
        return false;
    setWidget(m_splitter);
    // Events of the splitter now pass through this frame's eventFilter before the splitter sees
    // them.
    m_splitter->installEventFilter(this);

    CreateGutter(m_splitter, GutterOptions());

    auto* header = new CTrackPropsHeaderView;
    header->resize(1, 2 * L);
    m_splitter->SetPane(0, 0, header);
    auto* ruler = new CTimeRulerView;
    ruler->resize(1, 2 * L);
    m_splitter->SetPane(0, 1, ruler);
    // The upper row asks for two text lines and has the same minimum, which matches the heights
    // given to the header and the ruler above.
    m_splitter->SetRowInfo(0, 2 * L, 2 * L);
    if (!grid)
        grid = new CTrackView(GetDocument());
    m_splitter->SetPane(1, 0, grid);
    auto* clips = new CClipsView(GetDocument());
    new CClipsViewEditor(clips);
    clips->SetTrackView(grid);
    clips->SetRuler(ruler);
    m_splitter->SetPane(1, 1, clips);
    m_splitter->SetRowInfo(1, 1000 * L, 2 * L);

    // Grid, header and clips pane now point at each other. This has to precede the initial updates
    // below, which may already reach across to a neighbour.
    grid->SetClipsPane(clips);
    grid->SetHeader(header);
    header->SetGrid(grid);
    grid->SetVerticalZoom(m_verticalZoom);

    m_splitter->SetColumnInfo(0, 40 * W, 2 * W);
    // Gives OnSplitterDblClk a width to return to if the grid column already stands at its full
    // width on the first double click.
    m_rememberedGridWidth = 40 * W;
    ConnectScrollBars();
    m_splitter->RecalcLayout();
    grid->setFocus();
    grid->OnInitialUpdate();
    ruler->OnInitialUpdate(GetDocument());
    clips->OnInitialUpdate();
    // The ruler asks for its tracks through this callback each time, so it follows the document's
    // current track. Without a document it adds nothing and returns false.
    ruler->SetTrackSource([this](std::vector<int>& tracks) {
        if (GetDocument())
            tracks.push_back(GetDocument()->GetCurrentTrack());
        return GetDocument() != nullptr;
    });

    grid->SetPaneHintSink([this](CView* sender, int hint, intptr_t arg) { OnPaneHint(sender, hint, arg); });
    // The stored state is read once panes, links and scroll bars exist, since ApplyState writes to
    // the ruler, grid, splitter and gutter. The gutter lines below then show whatever values are
    // in force, stored or default.
    LoadStateFromRegistry();

    m_gutter->SetVerticalZoomPos(m_verticalZoom, true);
    m_gutter->SetHorizontalZoomPos(ruler->GetZoom(), true);
    m_gutter->SetSnapCheck(ruler->GetSnapGrid().IsEnabled());
    UpdateZoomButtons();
    return true;
}

void CTrackViewFrame::ConnectScrollBars()
{
    // The handlers capture row and bar by value, because they run long after the loop has ended.
    // Passing -1 as a scroll code leaves that axis alone.
    for (int row = 0; row < 2; ++row) {
        QScrollBar* bar = m_splitter->GetVScrollBar(row);
        ConnectTimelineScrollBar(bar, [this, bar, row](int code, int pos) {
            if (QWidget* pane = m_splitter->GetPane(row, 0)) {
                m_splitter->SyncScroll(pane, -1, code, pos, true);
                // The grid decides which row it really stopped at, so the slider is put back on
                // FirstRow instead of trusting the position it asked for. The header row does not
                // scroll and its bar returns to 0.
                if (CTrackView* grid = GetTrackView())
                    bar->setSliderPosition(row == 1 ? grid->FirstRow : 0);
            }
        });
    }
    for (int col = 0; col < 2; ++col) {
        QScrollBar* bar = m_splitter->GetHScrollBar(col);
        ConnectTimelineScrollBar(bar, [this, bar, col](int code, int pos) {
            if (QWidget* pane = m_splitter->GetPane(1, col)) {
                m_splitter->SyncScroll(pane, code, -1, pos, true);
                // Only the grid column is corrected this way, as it moves by whole columns. The
                // clips column keeps the position the bar reported.
                if (col == 0)
                    if (CTrackView* grid = GetTrackView())
                        bar->setSliderPosition(grid->FirstColumn);
            }
        });
    }
}

void CTrackViewFrame::UpdateZoomButtons()
{
    if (m_gutter)
        m_gutter->EnableVerticalZoom(CanZoomInVertical(), CanZoomOutVertical());
}

void CTrackViewFrame::ShowRows(int firstRow, bool rebuild)
{
    CTrackView* grid = GetTrackView();
    if (!grid)
        return;
    // FirstRow is clamped and the zoom set before the scroll bar is updated, so that the bar is
    // worked out from the new values. The clips pane is then given the clamped row, not the
    // argument, which keeps its tracks level with the grid's rows.
    grid->FirstRow = std::clamp(firstRow, 0, CTrackView::kTrackCount - 1);
    grid->SetVerticalZoom(m_verticalZoom);
    grid->UpdateVertScrollBar();
    if (rebuild)
        grid->BuildCellPictures();
    if (CClipsView* clips = GetClipsPane())
        clips->SetFirstVisibleTrack(grid->FirstRow);
    if (QWidget* clips = GetClipsView())
        clips->update();
}

void CTrackViewFrame::PushVerticalZoom()
{
    CTrackView* grid = GetTrackView();
    // Without a grid the row is stored as 0. The entry holds the state before a change, so callers
    // push first and alter m_verticalZoom afterwards.
    m_history.emplace_back(m_verticalZoom, grid ? grid->FirstRow : 0);
}

void CTrackViewFrame::SetVerticalZoom(int factor)
{
    // Pushes an entry even if the factor turns out unchanged; callers that want no such entry test
    // for it beforehand.
    PushVerticalZoom();
    m_verticalZoom = std::clamp(factor, kMinZoom, kMaxZoom);
    CTrackView* grid = GetTrackView();
    const int height = grid ? grid->height() : 0;
    // Centres the current track. With a grid 640 pixels high, a line height of 16 and factor 4, a
    // row takes 64 pixels and 10 rows fit, so current track 20 gives first row 20 - 5 = 15. Track
    // 3 would give -2, which becomes 0.
    const int rows = height / (m_verticalZoom * CTrackView::LineHeight());
    const int current = GetDocument() ? GetDocument()->GetCurrentTrack() : 0;
    ShowRows(std::max(0, current - rows / 2), true);
    UpdateZoomButtons();
}

bool CTrackViewFrame::PopVerticalZoom()
{
    if (m_history.empty())
        return false;
    // The binding is a copy, so both values outlive the pop_back below.
    const auto [factor, track] = m_history.back();
    m_verticalZoom = factor;
    if (CTrackView* grid = GetTrackView())
        grid->FirstRow = track;
    if (m_gutter)
        m_gutter->SetVerticalZoomPos(factor, true);
    m_history.pop_back();
    ShowRows(track, true);
    UpdateZoomButtons();
    return true;
}

void CTrackViewFrame::ZoomToRows(int first, int last, bool repaint)
{
    PushVerticalZoom();
    CTrackView* grid = GetTrackView();
    const int height = grid ? grid->height() : 0;
    // Rows given the wrong way round (or none) fit nothing: the factor is then 1, never a
    // division by zero.
    const int count = last - first + 1;
    const float perRow = count > 0 ? static_cast<float>(height) / static_cast<float>(count) : 0.0f;
    // Rounding down keeps the whole range visible. For rows 4 to 8 in 640 pixels there are 128 per
    // row, and a line height of 16 gives factor 8. A hundred rows get 6.4 pixels each, which
    // floors to 0 and is raised to 1, so a range that long does not fit.
    const int factor = static_cast<int>(std::floor(perRow / CTrackView::LineHeight()));
    m_verticalZoom = std::clamp(factor > 0 ? factor : 1, kMinZoom, kMaxZoom);
    first = std::clamp(first, 0, CTrackView::kTrackCount - 1);
    if (grid) {
        grid->FirstRow = first;
        grid->SetVerticalZoom(m_verticalZoom);
    }
    if (CClipsView* clips = GetClipsPane())
        clips->SetFirstVisibleTrack(first);
    if (CTunemillDoc* doc = GetDocument()) {
        const int before = doc->SetCurrentTrack(first);
        // The hint packs two track numbers: the new one in the high half, the value returned by
        // SetCurrentTrack in the low 16 bits. First 4 and before 2 give 0x40002. The mask stops a
        // negative value from spilling into the high half.
        doc->NotifyViews(nullptr, 20, static_cast<intptr_t>((first << 16) | (before & 0xFFFF)));
    }
    if (grid) {
        grid->UpdateVertScrollBar();
        if (repaint) {
            grid->BuildCellPictures();
            if (QWidget* clips = GetClipsView())
                clips->update();
        }
    }
    UpdateZoomButtons();
}

void CTrackViewFrame::OnZoomInVertical(bool shift)
{
    // Leaving here at the limit also keeps a useless entry out of the history. Otherwise a click
    // steps by one, 5 to 6, and shift goes straight to 32.
    if (m_verticalZoom >= kMaxZoom)
        return;
    const int factor = (shift || m_verticalZoom + 1 >= kMaxZoom) ? kMaxZoom : m_verticalZoom + 1;
    SetVerticalZoom(factor);
    if (m_gutter)
        m_gutter->SetVerticalZoomPos(factor, true);
}

void CTrackViewFrame::OnZoomOutVertical(bool shift)
{
    if (m_verticalZoom <= kMinZoom)
        return;
    const int factor = (shift || m_verticalZoom < 2) ? kMinZoom : m_verticalZoom - 1;
    SetVerticalZoom(factor);
    if (m_gutter)
        m_gutter->SetVerticalZoomPos(factor, true);
}

void CTrackViewFrame::OnVerticalZoomControl()
{
    if (!m_gutter)
        return;
    // The fader moves in fractions and the zoom in whole factors, so 3.9 counts as 3. A drag
    // therefore rebuilds the rows and adds to the history when the whole number changes, not on
    // each small move. The range test also rejects 0.
    const int value = static_cast<int>(m_gutter->VerticalZoomPos());
    if (value >= kMinZoom && value <= kMaxZoom && value != m_verticalZoom)
        SetVerticalZoom(value);
}

void CTrackViewFrame::OnSnapProperties()
{
    CTimeRulerView* ruler = GetTimeRuler();
    if (!ruler)
        return;
    RunTimelineSnapDialog(*ruler);
    if (m_gutter)
        m_gutter->SetSnapCheck(true);
}

TrackViewState CTrackViewFrame::MakeState() const
{
    TrackViewState s;
    // The placement is the view base's to fill; the frame keeps a normal one of its own size.
    const auto put = [&s](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            s.placement[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    put(0, static_cast<int32_t>(TrackViewState::kPlacementSize));
    s.SetShowCmd(isMaximized() ? TrackViewState::SW_SHOWMAXIMIZED
                               : isMinimized() ? TrackViewState::SW_SHOWMINIMIZED : TrackViewState::SW_SHOWNORMAL);
    // Offsets 28 to 40 are the left, top, right and bottom of the normal position in a Win32
    // WINDOWPLACEMENT, hence position plus size for the last two.
    put(28, x());
    put(32, y());
    put(36, x() + width());
    put(40, y() + height());
    // The width is kept in characters so that it follows the font: 400 pixels at 8 per character
    // are stored as 50. A fraction of a character is dropped.
    s.gridChars = m_splitter ? m_splitter->GetColumnSize(0) / CTrackView::CharWidth() : 40;
    s.horzZoom = GetHorizontalZoom();
    s.verticalZoom = m_verticalZoom;
    s.snapEnabled = IsSnapEnabled() ? 1 : 0;
    s.snapMoveMode = GetSnapMoveMode();
    // A length of 1 stands for snapping off, and ApplyState reads it back that way.
    s.gridLength = IsSnapEnabled() ? GetSnapGridLength() : 1;
    return s;
}

std::vector<uint8_t> CTrackViewFrame::SaveState() const
{
    return EncodeTrackViewState(MakeState());
}

bool CTrackViewFrame::LoadState(const uint8_t* data, size_t size, bool old)
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    TrackViewState state;
    // A record that cannot be decoded leaves the frame as it was, because nothing is applied
    // before this test. The timebase falls back to 120 without a song.
    if (!DecodeTrackViewState(data, size, old, song ? song->GetTimebase() : 120, state))
        return false;
    ApplyState(state);
    return true;
}

void CTrackViewFrame::ApplyState(TrackViewState s)
{
    CTimeRulerView* ruler = GetTimeRuler();
    // A damaged record must not give a zoom or a width the panes cannot draw.
    const int horzZoom = std::clamp(s.horzZoom, 1, ruler ? ruler->GetMaxZoom() : 1000);
    if (ruler) {
        // Passing the current left time keeps the view at its place in the song while the zoom
        // changes.
        ruler->RestoreZoom(horzZoom, ruler->GetLeftTime());
        ruler->GetSnapGrid().Enable(s.snapEnabled != 0);
    }
    // Assigned directly and not through SetVerticalZoom, so restoring a state adds no entry to the
    // history and does not recentre the rows. It also comes before the fader is moved, for the
    // reason given in PopVerticalZoom.
    m_verticalZoom = std::clamp(s.verticalZoom, kMinZoom, kMaxZoom);
    if (CTrackView* grid = GetTrackView())
        grid->SetVerticalZoom(m_verticalZoom);
    if (m_gutter) {
        m_gutter->SetHorizontalZoomPos(horzZoom, true);
        m_gutter->SetVerticalZoomPos(m_verticalZoom, true);
    }
    if (ruler) {
        ruler->SetSnapMoveMode(s.snapMoveMode ? 1 : 0);
        ruler->GetSnapGrid().SetGrid(s.gridLength);
        // This call has the last word on snapping: lengths above 1 and the value -1 turn it on,
        // other lengths turn it off, whatever the flag above said.
        ruler->GetSnapGrid().Enable(s.gridLength > 1 || s.gridLength == -1);
        ruler->SyncPanes();
    }
    if (m_gutter)
        m_gutter->SetSnapCheck(IsSnapEnabled());
    const int W = CTrackView::CharWidth();
    // The lower limit equals the minimum column width of 2 * W passed below.
    const int chars = std::clamp(s.gridChars, 2, kMaxGridChars);
    if (m_splitter) {
        m_splitter->SetColumnInfo(0, chars * W, 2 * W);
        m_splitter->RecalcLayout();
    }
    m_rememberedGridWidth = chars * W;
    if (CTrackView* grid = GetTrackView())
        grid->BuildCellPictures();
    if (s.ShowCmd() == TrackViewState::SW_SHOWMINIMIZED || s.ShowCmd() == TrackViewState::SW_SHOWMAXIMIZED)
        s.SetShowCmd(TrackViewState::SW_SHOWNORMAL);
    UpdateZoomButtons();
}

void CTrackViewFrame::OnPaneHint(CView* sender, int hint, intptr_t arg)
{
    if (CTimeRulerView* ruler = GetTimeRuler())
        ruler->OnUpdate(sender, hint, arg);
}

CAppViewFactory* CTrackViewFrame::GetFactory()
{
    return GetTrackViewFactory();
}

CView* CTrackViewFrame::GetView()
{
    return GetTrackView();
}

void CTrackViewFrame::GetFrameTitle(std::string& title)
{
    BeginTimelineFrameTitle(GetDocument(), title);
    const char* track = GetResString(GetResourceModule(), 16698);
    title += track ? track : "Track";
}

bool CTrackViewFrame::GetTracks(int flag, std::set<CTrack*>& tracks)
{
    // A new song has no track yet: the current one is made, so that a view opened from here shows
    // the track the user records into rather than none.
    CTunemillDoc* doc = GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CTrack* current = song ? doc->EnsureTrackWithStream(doc->GetCurrentTrack(), false) : nullptr;
    if (!current)
        return false;
    tracks.insert(current);
    // Selected tracks join the current one if flag is set. The set drops the duplicate when the
    // current track is itself selected, and a missing selection ends the loop at once.
    if (flag) {
        CTrkEvtSelection* selection = doc->GetSelection();
        const auto& all = song->GetTracks();
        for (int i = 0; selection && i < all.GetCount(); ++i)
            if (CTrack* t = all.GetValueAt(i); t && selection->IsTrackSelected(t->GetNumber(), false))
                tracks.insert(t);
    }
    return true;
}

bool CTrackViewFrame::GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song)
        return false;
    // Works on the document passed in, not the frame's own, and adds to the set without clearing
    // it. A song with no tracks still returns true; false means there is no song.
    const auto& all = song->GetTracks();
    for (int i = 0; i < all.GetCount(); ++i)
        numbers.insert(all.GetKeyAt(i));
    return true;
}

bool CTrackViewFrame::SaveState(CFile& file)
{
    TrackViewState state = MakeState();
    SWindowPlacement wp;
    // The real window placement replaces the one MakeState put together. If it cannot be had, the
    // made-up one stays in the record.
    if (GetPlacement(wp))
        std::memcpy(state.placement.data(), &wp, sizeof wp);
    return WriteViewStateRecord(file, EncodeTrackViewState(state));
}

bool CTrackViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool)
{
    // Pairs each record GUID with its size, the current kind first and the older one second.
    const SViewStateKinds kinds{CTrackViewFactory::kGuid, TrackViewState::kSize, CTrackViewFactory::kOldGuid,
                                TrackViewState::kOldSize};
    std::vector<uint8_t> bytes;
    bool old = false;
    if (!ReadViewStateRecord(file, guid, size, kinds, bytes, old))
        return false;
    if (!LoadState(bytes.data(), bytes.size(), old))
        return false;
    SWindowPlacement wp;
    // The placement sits at the start of the record. It is applied last, after the rest has been
    // accepted, and its length field is set here instead of taken from the data.
    std::memcpy(&wp, bytes.data(), sizeof wp);
    wp.length = sizeof wp;
    RestoreNormalPlacement(wp);
    return true;
}

bool CTrackViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    // A null ui means run the command, otherwise only its enabled or checked state is wanted. The
    // order of the tests is the order of precedence: ruler, clips pane, clip editor, the frame's
    // own commands, then the grid for whatever is left.
    if (CTimeRulerView* ruler = GetTimeRuler(); ruler && (id == ID_SNAP_TO_GRID || id == ID_ZOOM_IN_H || id == ID_ZOOM_OUT_H)) {
        if (!ruler->OnCmdMsg(id, ui))
            return false;
        if (!ui && m_gutter)
            m_gutter->SetSnapCheck(ruler->GetSnapGrid().IsEnabled());
        return true;
    }
    // Printing and the pane's options belong to the clips pane, whichever pane has the focus.
    if (CClipsView* pane = GetClipsPane(); pane && pane->OnCmdMsg(id, ui))
        return true;
    // The clip commands belong to the clips pane's editing.
    if (CClipsViewEditor* editor = CClipsViewEditor::Of(GetClipsPane()); editor && editor->IsOwnCommand(id)) {
        // An editor command is consumed even when it cannot run now; falling through would offer
        // it to the grid.
        if (ui)
            ui->Enable(editor->CanRunCommand(id));
        else if (editor->CanRunCommand(id))
            editor->OnCommand(id);
        return true;
    }
    switch (id) {
    case ID_ZOOM_IN_V:
    case ID_ZOOM_OUT_V:
        if (ui)
            ui->Enable(id == ID_ZOOM_IN_V ? CanZoomInVertical() : CanZoomOutVertical());
        else
            OnCommand(id, CTimelineGutter::kPressed, nullptr);
        // Sent as a press, the same code a gutter button gives, so menu and button take one path.
        return true;
    case ID_LASSO:
    case ID_SNAP_PROPERTIES:
        if (ui)
            ui->Enable(true);
        else
            OnCommand(id, 0, nullptr);
        return true;
    default: {
        CTrackView* grid = GetTrackView();
        return grid && grid->OnGridCommand(id, ui);
    }
    }
}

bool CTrackViewFrame::OnCommand(int id, int code, QWidget*)
{
    CTimeRulerView* ruler = GetTimeRuler();
    switch (id) {
    case ID_LASSO:
        m_lassoMode = !m_lassoMode;
        if (CClipsView* clips = GetClipsPane())
            clips->SetLassoMode(m_lassoMode);
        return true;
    case ID_SNAP_PROPERTIES:
        OnSnapProperties();
        return true;
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
        // The ruler owns the horizontal zoom; the buttons step it while they are held.
        if (ruler && code == CTimelineGutter::kPressed)
            ruler->OnCmdMsg(id, nullptr);
        return true;
    case ID_SNAP_TO_GRID:
        if (ruler) {
            ruler->OnCmdMsg(id, nullptr);
            // The check mark is copied from the ruler after the command, so it shows the real
            // state and not the button's own toggling.
            if (m_gutter)
                m_gutter->SetSnapCheck(ruler->GetSnapGrid().IsEnabled());
        }
        return true;
    default:
        // The vertical zoom and the horizontal fader.
        return OnGutterCommand(id, code);
    }
}

void CTrackViewFrame::OnSplitterDblClk(int hit)
{
    CTrackView* grid = GetTrackView();
    if (hit != kDoubleClickColumnBar || !grid || !m_splitter)
        return;
    // Toggles between full and remembered width. If all columns need 400 pixels and the pane has
    // 320, then 320 is remembered and the pane grows to 400; the next double click finds 400 and
    // returns to 320. A width dragged in between is remembered in its turn.
    const int full = FullColumnsWidth(grid->Columns) * CTrackView::CharWidth();
    const int current = m_splitter->GetColumnSize(0);
    if (current == full) {
        m_splitter->SetColumnInfo(0, m_rememberedGridWidth, 2 * CTrackView::CharWidth());
    } else {
        m_rememberedGridWidth = current;
        m_splitter->SetColumnInfo(0, full, 2 * CTrackView::CharWidth());
    }
    m_splitter->RecalcLayout();
}

void CTrackViewFrame::focusInEvent(QFocusEvent* e)
{
    CChildFrame::focusInEvent(e);
    // The frame has no use for the keyboard itself, so the grid takes the focus over.
    if (CTrackView* grid = GetTrackView())
        grid->setFocus();
}

void CTrackViewFrame::changeEvent(QEvent* e)
{
    CChildFrame::changeEvent(e);
    // The cell pictures are built ahead of painting, so new palette colours need them built again.
    if (e->type() == QEvent::PaletteChange)
        if (CTrackView* grid = GetTrackView())
            grid->BuildCellPictures();
}
