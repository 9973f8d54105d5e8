/*
 * Runs the piano roll window: it builds the tool bar and the split panes, then keeps keyboard,
 * notes, ruler and controllers in step. Tool bar clicks and SelectTool go through OnCmdMsg, which
 * acts on the ruler or the panes and then refreshes the buttons from their state. The vertical
 * zoom is a divisor of the row height, so a new value passes Quantize before use, and the top key
 * is set in both key panes together. The panes must exist before InitialUpdatePanes or ApplyState
 * can do their full work. EditAutomation turns the frame into a controller editor, which does not
 * store its state on closing.
 */
#include "views/piano/PianoRollViewFrame.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/base/CmdUI.h"
#include "views/base/EmptyPaneView.h"
#include "views/base/ViewTrace.h"
#include "views/piano/ControllerLabelView.h"
#include "views/piano/ControllerView.h"
#include "views/piano/PianoRollLabelView.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFactory.h"
#include "views/piano/PianoRollZoom.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimelineFrame.h"
#include "views/timeline/ToolFaces.h"
#include "ui/UiStrings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kSplitterId = 0xE900;
// Limits the ruler's zoom and the zoom read from a saved state; it has to agree with the upper end
// of the horizontal fader in GutterOptions.
constexpr int kMaxHorzZoom = 100;


// The vertical fader runs from 12 (out) to 2 (in), the horizontal one from 1 to 100; the snap
// button is on the tool bar.
CTimelineGutter::SOptions GutterOptions()
{
    CTimelineGutter::SOptions o;
    o.buttons = {ID_LASSO, ID_ZOOM_IN_H, ID_ZOOM_OUT_H,
                 ID_ZOOM_IN_V, ID_ZOOM_OUT_V};
    // The larger number comes first because the zoom divides the row height: 12 gives the lowest
    // rows and 2 the highest.
    o.vertical = {12.0f, 2.0f, 12.0f, 0};
    o.horizontal = {1.0f, 100.0f, 1.0f, 0};
    return o;
}

// Our own faces of the piano roll's buttons; select, draw and Snap to Grid have the shared ones.
QIcon ToolFace(int id)
{
    return TimelineToolFace(id, [](QPainter& p, int face) {
        switch (face) {
        case ID_TOOL_DRAW_LINE:
            DrawPencilFace(p);
            p.drawLine(QPointF(8, 14), QPointF(15, 9));
            return true;
        case ID_TOOL_ERASE:
            DrawEraserFace(p);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 5, 4, 6));
            return true;
        case ID_TOOL_SCRUB:
            p.setBrush(Qt::black);
            p.drawRect(QRectF(2, 5, 3, 5));
            p.drawLine(QPointF(5, 5), QPointF(9, 2));
            p.drawLine(QPointF(5, 10), QPointF(9, 13));
            p.drawLine(QPointF(9, 2), QPointF(9, 13));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, so this runs from -60 to +60 degrees
            // and bulges to the right, away from the horn.
            p.drawArc(QRectF(8, 4, 6, 7), -60 * 16, 120 * 16);
            return true;
        case ID_PICK_TRACK:
            DrawBoxFace(p);
            p.drawLine(QPointF(4, 7.5), QPointF(12, 7.5));
            return true;
        default: return false;
        }
    });
}

// Esc in the controller number box: its text goes back to the number shown.
class CEscapeFilter : public QObject {
public:
    CEscapeFilter(QObject* parent, std::function<void()> onEscape) : QObject(parent), m_onEscape(std::move(onEscape)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The type is tested first, since the cast to QKeyEvent is valid just for key events.
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
            return false;
        m_onEscape();
        // Returning true ends the event here, so the line edit does not handle Esc as well.
        return true;
    }

private:
    std::function<void()> m_onEscape;
};

} // namespace

CPianoRollViewFrame::CPianoRollViewFrame(CTunemillDoc* doc, CPianoRollView* notes) : CTimelineFrame(doc)
{
    OnCreateClient(notes);
}

// Saving has to happen in this destructor: the panes and this class's SaveState can still be
// reached, whereas virtual calls from a base destructor would no longer arrive here. An automation
// frame is left out, as its note row is folded away and its layout would replace that of an
// ordinary piano roll.
CPianoRollViewFrame::~CPianoRollViewFrame()
{
    if (!m_automation)
        SaveStateToRegistry();
}

// Panes are addressed by row and column: row 0 is the ruler, row 1 the keys, row 2 the
// controllers, with labels in column 0. The pane getters give null while there is no splitter, so
// callers test the result.
CPianoRollLabelView* CPianoRollViewFrame::GetLabelPane() const
{
    return m_splitter ? dynamic_cast<CPianoRollLabelView*>(m_splitter->GetPane(1, 0)) : nullptr;
}

CPianoRollView* CPianoRollViewFrame::GetNotePane() const
{
    return m_splitter ? dynamic_cast<CPianoRollView*>(m_splitter->GetPane(1, 1)) : nullptr;
}

QWidget* CPianoRollViewFrame::GetControllerLabelPane() const
{
    return m_splitter ? m_splitter->GetPane(2, 0) : nullptr;
}

QWidget* CPianoRollViewFrame::GetControllerPane() const
{
    return m_splitter ? m_splitter->GetPane(2, 1) : nullptr;
}

CControllerView* CPianoRollViewFrame::GetControllerView() const
{
    return dynamic_cast<CControllerView*>(GetControllerPane());
}

// The three box ids are consecutive, so 1652, 1653 and 1654 give the indexes 0, 1 and 2; another
// id gives null.
QComboBox* CPianoRollViewFrame::GetCombo(int id) const
{
    const int i = id - ID_CONTROLLER_KIND;
    return i >= 0 && i < 3 ? m_combos[i] : nullptr;
}

void CPianoRollViewFrame::CreateToolBar()
{
    // GetCurrentTool later reads the chosen tool from the checked state of these five actions.
    for (int id : {ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_DRAW_LINE, ID_TOOL_ERASE, ID_TOOL_SCRUB})
        AddToolButton(id, ToolFace(id), true);
    m_toolBar->addSeparator();
    // The controller row's choices: kind, number, channel.
    const int W = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    // Widths follow the interface font, so the boxes grow with it; the lower bound of 1 above
    // keeps them from collapsing to nothing.
    const int widths[] = {12 * W, 25 * W, 13 * W};
    for (int i = 0; i < 3; ++i) {
        auto* combo = new QComboBox(m_toolBar);
        // Of the three boxes just the number box takes typed text, which is why OnCreateClient
        // asks that one for its line edit.
        combo->setEditable(i == 1);
        combo->setFont(CInterfaceFont::Normal());
        combo->setFixedWidth(widths[i]);
        // The boxes start disabled, and the frame does not enable them itself.
        combo->setEnabled(false);
        // A click gives a box the focus, but Tab and the mouse wheel do not.
        combo->setFocusPolicy(Qt::ClickFocus);
        ::SetDlgCtrlID(combo, ID_CONTROLLER_KIND + i);
        m_toolBar->addWidget(combo);
        m_combos[i] = combo;
    }
    m_toolBar->addSeparator();
    AddToolButton(ID_SNAP_TO_GRID, ToolFace(ID_SNAP_TO_GRID), true);
    AddToolButton(ID_PICK_TRACK, ToolFace(ID_PICK_TRACK), false);
}

// Builds the window from the outside in: tool bar, splitter, gutter, then the six panes and their
// links to one another. The tool bar comes first because the combo boxes it makes are connected to
// the controller pane further down. The button updates come last because they read the note pane,
// the ruler and the gutter.
bool CPianoRollViewFrame::OnCreateClient(CPianoRollView* notes)
{
    QVBoxLayout* layout = CreateToolBarHost();
    CreateToolBar();
    QWidget* host = layout->parentWidget();

    m_splitter = new CSplitterWndEx(this, nullptr);
    if (!m_splitter->CreateStatic(host, 3, 2, SPLS_HSCROLL | SPLS_VSCROLL, kSplitterId))
        return false;
    layout->addWidget(m_splitter, 1);
    setWidget(host);

    CreateGutter(m_splitter, GutterOptions());

    const int d = PianoRollZoom::RowHeight(CPianoRollView::LineHeight(), m_verticalZoom);
    const int W = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    // Row 0 holds the ruler and the read-out's two lines (time, pitch).
    CTimeRulerView* ruler = CreateReadoutAndRuler(d);
    auto* label = new CPianoRollLabelView(GetDocument());
    m_splitter->SetPane(1, 0, label);
    // Covers the constructor's default argument as well as a view the factory could not cast.
    if (!notes)
        notes = new CPianoRollView(GetDocument());
    m_splitter->SetPane(1, 1, notes);
    auto* values = new CControllerLabelView(GetDocument());
    m_splitter->SetPane(2, 0, values);
    auto* controllers = new CControllerView(GetDocument());
    m_splitter->SetPane(2, 1, controllers);
    // The note row asks for 1000 key rows, far more than the 128 keys there are, so it claims
    // whatever height the frame can give. Two key rows are the least that it and the controller
    // row accept.
    m_splitter->SetRowInfo(1, 1000 * d, 2 * d);
    m_splitter->SetRowInfo(2, 0, 2 * d);
    m_splitter->SetColumnInfo(0, 15 * W, 2 * W);

    // Both panes that run along time share the one ruler, the keyboard is tied to the note pane,
    // and the controller pane and its labels know each other.
    notes->SetFrame(this);
    notes->SetRuler(ruler);
    label->SetFrame(this);
    label->SetNotePane(notes);
    controllers->SetFrame(this);
    controllers->SetRuler(ruler);
    controllers->SetLabelPane(values);
    values->SetControllerPane(controllers);
    // The controller row's boxes report to its pane; the focus goes back to the pane after a choice.
    QObject::connect(m_combos[0], &QComboBox::activated, controllers, [controllers](int i) {
        controllers->OnKindChosen(i);
        controllers->setFocus();
    });
    QObject::connect(m_combos[1], &QComboBox::activated, controllers, [controllers](int i) { controllers->OnNumberChosen(i); });
    // Enter applies the typed name or number; it adds nothing to the list.
    m_combos[1]->setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = m_combos[1]->lineEdit()) {
        QObject::connect(edit, &QLineEdit::returnPressed, controllers, [controllers] { controllers->ApplyNumberText(); });
        // The filter is a child of the line edit and is deleted with it.
        edit->installEventFilter(new CEscapeFilter(edit, [controllers] {
            controllers->RestoreNumberText();
            controllers->setFocus();
        }));
    }
    QObject::connect(m_combos[2], &QComboBox::activated, controllers, [controllers](int i) {
        controllers->OnChannelChosen(i);
        controllers->setFocus();
    });
    ruler->SetMaxZoom(kMaxHorzZoom);
    // The note pane is looked up at the time of the call, so the ruler follows a later change of
    // track. A negative track number means no track and adds nothing to the list.
    ruler->SetTrackSource([this](std::vector<int>& tracks) {
        CPianoRollView* pane = GetNotePane();
        if (pane && pane->GetTrackNumber() >= 0)
            tracks.push_back(pane->GetTrackNumber());
        return !tracks.empty();
    });

    ConnectScrollBars();
    RecalcSplitterLayout();
    notes->setFocus();
    UpdateToolButtons();
    UpdateZoomButtons();
    return true;
}

// May be called more than once: the initial updates run a single time, while the synchronising,
// top key, faders and title below are redone on each call. If the ruler or note pane is not there
// yet, the flag stays unset and a later call can still do the first part.
void CPianoRollViewFrame::InitialUpdatePanes()
{
    CTimeRulerView* ruler = GetTimeRuler();
    CPianoRollView* notes = GetNotePane();
    if (!ruler || !notes)
        return;
    if (!m_initialised) {
        m_initialised = true;
        ruler->OnInitialUpdate(GetDocument());
        ruler->SetMaxZoom(kMaxHorzZoom);
        if (CControllerView* controllers = GetControllerView()) {
            controllers->OnInitialUpdate();
            if (CView* values = dynamic_cast<CView*>(GetControllerLabelPane()))
                values->OnInitialUpdate();
        }
    }
    // The panes are brought into line with the ruler before the top key and the faders are set
    // from their values.
    ruler->SyncPanes();
    SetTopKey(notes->TopKeyForTrack());
    if (m_gutter) {
        m_gutter->SetVerticalZoomPos(m_verticalZoom, false);
        m_gutter->SetHorizontalZoomPos(ruler->GetZoom(), false);
    }
    UpdateToolButtons();
    OnUpdateFrameTitle();
}

// Links the bars to the synchronised scrolling of the splitter. In each SyncScroll call, -1 stands
// for the direction that does not move. The handlers fetch their pane when they run and do nothing
// without one.
void CPianoRollViewFrame::ConnectScrollBars()
{
    ConnectTimelineScrollBar(m_splitter->GetVScrollBar(1), [this](int code, int pos) {
        if (CPianoRollView* notes = GetNotePane()) {
            m_splitter->SyncScroll(notes, -1, code, pos, true);
            notes->UpdateScrollBar();
        }
    });
    ConnectTimelineScrollBar(m_splitter->GetHScrollBar(1), [this](int code, int pos) {
        if (CPianoRollView* notes = GetNotePane()) {
            m_splitter->SyncScroll(notes, code, -1, pos, true);
            // Along time it is the ruler that refreshes the bar, since it holds the horizontal
            // position and zoom; the vertical bars are refreshed by their own panes.
            if (CTimeRulerView* ruler = GetTimeRuler())
                ruler->UpdateScrollBar();
        }
    });
    ConnectTimelineScrollBar(m_splitter->GetVScrollBar(2), [this](int code, int pos) {
        if (CControllerView* controllers = GetControllerView()) {
            m_splitter->SyncScroll(controllers, -1, code, pos, true);
            controllers->UpdateScrollBar();
        }
    });
}

// --- vertical zoom ---------------------------------------------------------------------------

int CPianoRollViewFrame::HalfRows(int zoom) const
{
    // Counts the key rows in half the note pane, rounded down. With a line height of 12 and zoom 4
    // a row is 6 pixels, so a pane of 240 pixels gives 120 / 6 = 20. The zoom must be an allowed
    // one, because the row height is the divisor. Without a pane the answer is 0.
    CPianoRollView* notes = GetNotePane();
    const int h = notes ? notes->height() : 0;
    return (h / 2) / PianoRollZoom::RowHeight(CPianoRollView::LineHeight(), zoom);
}

// Sets the top key of notes and keyboard together, so that the rows of both stay level. Callers
// may pass a key outside 0 to 127, for instance a negative one after zooming in near the bottom;
// it is clamped here.
void CPianoRollViewFrame::SetTopKey(int key)
{
    key = std::clamp(key, 0, 127);
    if (CPianoRollView* notes = GetNotePane()) {
        notes->SetTopKey(key);
        notes->UpdateScrollBar();
    }
    if (CPianoRollLabelView* label = GetLabelPane())
        label->SetTopKey(key);
}

void CPianoRollViewFrame::RepaintKeyPanes()
{
    if (CPianoRollView* notes = GetNotePane()) {
        notes->UpdateScrollBar();
        notes->update();
    }
    if (CPianoRollLabelView* label = GetLabelPane())
        label->update();
}

// Must run before the zoom or top key changes, as it records the view to go back to.
void CPianoRollViewFrame::PushVerticalZoom()
{
    CPianoRollView* notes = GetNotePane();
    m_history.emplace_back(notes ? notes->GetTopKey() : 0, m_verticalZoom);
}

// Keeps the key in the middle of the pane where it is by moving the top key by the difference in
// half rows. With a line height of 12 and a pane of 240 pixels, going from zoom 4 to 2 turns 20
// half rows into 10, so top key 80 becomes 70 and key 60 stays in the middle.
void CPianoRollViewFrame::SetVerticalZoom(int zoom)
{
    PushVerticalZoom();
    if (CPianoRollView* notes = GetNotePane())
        notes->KeepTopKey();
    // Only the allowed zooms reach the rows: a stored or computed 0 never divides.
    zoom = PianoRollZoom::Quantize(zoom);
    // Both counts are taken before the member changes, one for the old zoom and one for the new.
    const int r0 = HalfRows(m_verticalZoom);
    const int r1 = HalfRows(zoom);
    m_verticalZoom = zoom;
    CPianoRollView* notes = GetNotePane();
    if (notes)
        SetTopKey(std::min(127, notes->GetTopKey() + r1 - r0));
    RepaintKeyPanes();
    UpdateZoomButtons();
}

// Goes back one step and records nothing itself, so repeated calls walk down the history until it
// is empty and false is returned.
bool CPianoRollViewFrame::PopVerticalZoom()
{
    if (m_history.empty())
        return false;
    // This is a copy, not a reference, because the entry is removed on the next line.
    const auto [top, zoom] = m_history.back();
    m_history.pop_back();
    m_verticalZoom = PianoRollZoom::Quantize(zoom);
    SetTopKey(top);
    RepaintKeyPanes();
    UpdateZoomButtons();
    return true;
}

// Chooses the zoom at which the keys from c down to d fill the height now taken by a down to b. At
// zoom 8 with keys 80 to 40 visible, asking for 70 to 50 gives 20 / 40 * 8 = 4, which makes the
// rows twice as high. The earlier view goes into the history first, so PopVerticalZoom can return
// to it.
void CPianoRollViewFrame::ZoomToKeys(int a, int b, int c, int d)
{
    PushVerticalZoom();
    if (CPianoRollView* notes = GetNotePane())
        notes->KeepTopKey();
    // No visible key span fits any keys: the shortest rows, never a division by zero.
    const double x = a == b ? 12.0 : double(c - d) / double(a - b) * m_verticalZoom;
    m_verticalZoom = PianoRollZoom::Quantize(x);
    // The highest key asked for goes to the top edge; there is no centring here as in
    // SetVerticalZoom.
    SetTopKey(c);
    RepaintKeyPanes();
    UpdateZoomButtons();
    if (m_gutter)
        m_gutter->SetVerticalZoomPos(m_verticalZoom, false);
}

// Places the key half a pane below the top: with 10 half rows, key 60 gives top key 70. Near the
// upper end the top stops at 127, and a key no higher than the half-row count becomes the top key
// itself. The zoom and its history stay as they are.
void CPianoRollViewFrame::CenterOnKey(int k)
{
    if (CPianoRollView* notes = GetNotePane())
        notes->KeepTopKey();
    const int m = HalfRows(m_verticalZoom);
    SetTopKey(std::min(127, k > m ? k + m : k));
    RepaintKeyPanes();
}

void CPianoRollViewFrame::OnZoomInVertical(bool shift)
{
    const int zoom = PianoRollZoom::StepIn(m_verticalZoom, shift);
    // At the end of the range the step changes nothing; leaving here keeps a useless entry out of
    // the history.
    if (zoom == m_verticalZoom)
        return;
    SetVerticalZoom(zoom);
    if (m_gutter)
        m_gutter->SetVerticalZoomPos(zoom, true);
}

void CPianoRollViewFrame::OnZoomOutVertical(bool shift)
{
    const int zoom = PianoRollZoom::StepOut(m_verticalZoom, shift);
    // As with zooming in, an unchanged zoom must not reach SetVerticalZoom, which would record it.
    if (zoom == m_verticalZoom)
        return;
    SetVerticalZoom(zoom);
    if (m_gutter)
        m_gutter->SetVerticalZoomPos(zoom, true);
}

void CPianoRollViewFrame::OnVerticalZoomControl()
{
    if (!m_gutter)
        return;
    const int zoom = PianoRollZoom::Quantize(m_gutter->VerticalZoomPos());
    // While the fader is dragged, many positions quantise to the same zoom. Just a real change
    // goes on, so the history gets one entry per zoom step and not one per movement.
    if (zoom != m_verticalZoom)
        SetVerticalZoom(zoom);
}

void CPianoRollViewFrame::UpdateZoomButtons()
{
    // The first flag is for zooming in, possible above 2, the second for zooming out, possible
    // below 12.
    if (m_gutter)
        m_gutter->EnableVerticalZoom(m_verticalZoom > 2, m_verticalZoom < 12);
}

// --- track, tools, lasso ---------------------------------------------------------------------

void CPianoRollViewFrame::SetTrack(CTrack* track)
{
    // The notes and the controllers must show the same track, so a change of track for the whole
    // frame comes through here and not through one pane alone.
    if (CPianoRollView* notes = GetNotePane())
        notes->SetTrack(track);
    if (CControllerView* controllers = GetControllerView())
        controllers->SetTrack(track);
    for (QWidget* w : {GetLabelPane() ? static_cast<QWidget*>(GetLabelPane()) : nullptr, GetControllerPane(),
                       GetControllerLabelPane()})
        if (w)
            w->update();
    update();
    // The title carries the track's number and name and would otherwise keep those of the previous
    // track.
    OnUpdateFrameTitle();
}

// Reads the tool from the checked button, not from the note pane, and so depends on
// UpdateToolButtons having run after the last change. The two tables run in parallel:
// ID_TOOL_ERASE, third in the first, gives 7. With no button checked the answer is 5, the select
// tool.
int CPianoRollViewFrame::GetCurrentTool() const
{
    static const int kOrder[] = {ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_ERASE, ID_TOOL_SCRUB, ID_TOOL_DRAW_LINE};
    static const int kNumbers[] = {5, 6, 7, 8, 9};
    for (int i = 0; i < 5; ++i)
        for (const auto& [id, action] : m_actions)
            if (id == kOrder[i] && action->isChecked())
                return kNumbers[i];
    return 5;
}

// Turns a tool number from 5 to 9 into its command and runs it, so the note pane, the controller
// pane and the buttons change together. A number outside that range, such as one from a stored
// state, selects tool 5.
void CPianoRollViewFrame::SelectTool(int number)
{
    static const int kIds[] = {ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_ERASE, ID_TOOL_SCRUB, ID_TOOL_DRAW_LINE};
    const int id = number >= 5 && number <= 9 ? kIds[number - 5] : ID_TOOL_SELECT;
    OnCmdMsg(id, nullptr);
}

// Makes the buttons match the note pane's tool and the ruler's snap setting, which hold the real
// state.
void CPianoRollViewFrame::UpdateToolButtons()
{
    CPianoRollView* notes = GetNotePane();
    const int current = notes ? notes->GetToolNumber() : 5;
    static const int kIds[] = {ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_ERASE, ID_TOOL_SCRUB, ID_TOOL_DRAW_LINE};
    // The pane's tool number has to lie between 5 and 9, because it indexes the table after 5 is
    // taken off. Buttons that are not tools are passed over.
    for (const auto& [id, action] : m_actions)
        if (std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds))
            action->setChecked(id == kIds[current - 5]);
    if (QAction* snap = GetToolAction(ID_SNAP_TO_GRID); snap && GetTimeRuler())
        snap->setChecked(GetTimeRuler()->GetSnapGrid().IsEnabled());
}

bool CPianoRollViewFrame::IsLassoMode() const
{
    CPianoRollView* notes = GetNotePane();
    return notes && notes->IsLassoMode();
}

// Switches the lasso on or off. Switching it on stores the current tool and selects tool 5;
// switching it off brings the stored tool back, so someone drawing with tool 6 returns to drawing.
// The check mark of the gutter button follows in both directions.
void CPianoRollViewFrame::OnLasso()
{
    CPianoRollView* notes = GetNotePane();
    if (!notes)
        return;
    if (notes->IsLassoMode()) {
        notes->SetLassoMode(false);
        SelectTool(m_rememberedTool);
        if (m_gutter)
            m_gutter->SetLassoCheck(false);
    } else {
        // The tool has to be read before SelectTool changes the buttons that GetCurrentTool looks
        // at.
        m_rememberedTool = GetCurrentTool();
        SelectTool(5);
        notes->SetLassoMode(true);
        if (m_gutter)
            m_gutter->SetLassoCheck(true);
    }
}

void CPianoRollViewFrame::EndLasso()
{
    CPianoRollView* notes = GetNotePane();
    // Nothing happens while the lasso is off, is held by the key or is locked in the gutter. The
    // mode test matters because OnLasso toggles and would otherwise start a lasso.
    if (notes && notes->IsLassoMode() && !notes->IsLassoByKey() && !(m_gutter && m_gutter->IsLassoLocked()))
        OnLasso();
}

bool CPianoRollViewFrame::EditAutomation(int trackNumber, int controller, int channel)
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    CTrack* track = song ? song->GetTrack(trackNumber) : nullptr;
    // Set before the track is checked, so a frame whose track was not found does not store its
    // state on closing either.
    m_automation = true;
    if (!track)
        return false;
    SetTrack(track);
    if (CControllerView* controllers = GetControllerView())
        controllers->ShowController(track, controller, channel);
    // The note row folds away; the controller row takes the frame.
    m_splitter->SetRowInfo(1, 0, 0);
    m_splitter->RecalcLayout();
    // 128 pixels show one value a row; a taller controller row only gives the frame away.
    if (QWidget* pane = GetControllerPane(); pane && pane->height() > kAutomationRowHeight)
        resize(width(), height() - (pane->height() - kAutomationRowHeight));
    OnUpdateFrameTitle();
    return true;
}

// --- state -----------------------------------------------------------------------------------

SPianoRollState CPianoRollViewFrame::MakeState()
{
    SPianoRollState s;
    GetPlacement(s.placement);
    CTimeRulerView* ruler = GetTimeRuler();
    // A missing ruler or pane does not stop the saving; the fields concerned get a fallback value
    // or keep their initial one.
    s.horzZoom = ruler ? ruler->GetZoom() : 10;
    s.verticalZoom = m_verticalZoom;
    s.tool = GetCurrentTool();
    if (CPianoRollView* notes = GetNotePane())
        notes->SaveStateFields(s.track, s.topKey, s.ticksPerQuarter);
    const bool snap = ruler && ruler->GetSnapGrid().IsEnabled();
    s.snapOn = snap ? 1 : 0;
    s.controllerRowHeight = m_splitter ? m_splitter->GetRowSize(2) : 0;
    if (CControllerView* controllers = GetControllerView())
        controllers->GetSavedState(s.controllerScale, s.controllerKind, s.controllerNumber, s.controllerChannel);
    s.snapMoveMode = ruler ? ruler->GetSnapMoveMode() : 1;
    // A grid length of 1 stands for snap switched off, which is how ApplyState reads it back.
    s.gridLength = snap ? ruler->GetSnapGrid().GetGrid() : 1;
    return s;
}

// Works on a clamped copy of the state, since the zoom in it divides the row height and the tool
// picks a command. Zoom, tool and track come first, then the snap grid and the row heights, and
// last the scroll positions and the display.
void CPianoRollViewFrame::ApplyState(const SPianoRollState& state, bool forNewView)
{
    SPianoRollState s = state;
    ClampPianoRollState(s, kMaxHorzZoom);
    CTimeRulerView* ruler = GetTimeRuler();
    CPianoRollView* notes = GetNotePane();
    if (ruler)
        ruler->RestoreZoom(s.horzZoom, ruler->GetLeftTime());
    m_verticalZoom = s.verticalZoom;
    if (m_gutter) {
        m_gutter->SetHorizontalZoomPos(s.horzZoom, false);
        m_gutter->SetVerticalZoomPos(m_verticalZoom, false);
    }
    SelectTool(s.tool);
    if (notes)
        notes->ApplyStateFields(s.track, s.topKey, forNewView);
    if (CControllerView* controllers = GetControllerView())
        controllers->ApplySavedState(s.track, s.controllerKind, s.controllerNumber, s.controllerChannel, forNewView);
    if (ruler) {
        CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
        int grid = s.gridLength;
        const int tb = song ? song->GetTimebase() : s.ticksPerQuarter;
        // Grid lengths are in ticks, so they are rescaled when the song's timebase differs from
        // the saved one: 240 ticks at 480 per quarter become 480 at 960. The special value -1 is
        // not scaled, and without a song the saved timebase is kept. The 64-bit product avoids
        // overflow before the division.
        if (grid > 1 && s.ticksPerQuarter > 0 && tb != s.ticksPerQuarter)
            grid = static_cast<int>(int64_t(grid) * tb / s.ticksPerQuarter);
        ruler->SetSnapMoveMode(s.snapMoveMode);
        ruler->GetSnapGrid().SetGrid(grid);
        ruler->GetSnapGrid().Enable(s.gridLength > 1 || s.gridLength == -1);
    }
    if (m_splitter) {
        const int t = m_splitter->GetRowSize(1);
        const int c = s.controllerRowHeight;
        const int d = PianoRollZoom::RowHeight(CPianoRollView::LineHeight(), m_verticalZoom);
        if (t > 0)
            m_splitter->SetRowInfo(1, std::max(0, t - c - 2), 2 * d);
        m_splitter->SetRowInfo(2, c, 2 * d);
        m_splitter->RecalcLayout();
    }
    if (ruler) {
        // Centring waits until the splitter has its new layout, because the middle depends on the
        // size of the panes.
        ruler->CenterOnTime(ruler->GetShownNow());
        ruler->SyncPanes();
    }
    if (notes)
        SetTopKey(notes->TopKeyForTrack());
    // Passes the track that the note pane settled on to the controller panes and the title.
    SetTrack(notes ? notes->GetTrack() : nullptr);
    UpdateZoomButtons();
    UpdateToolButtons();
    RepaintKeyPanes();
}

bool CPianoRollViewFrame::SaveState(CFile& file)
{
    return WriteViewStateRecord(file, EncodePianoRollState(MakeState()));
}

// Accepts both kinds of record, each with its own GUID and size, and lets the flag for the old
// kind choose how the bytes are decoded. The window changes after reading and decoding have both
// succeeded, so a rejected record leaves it as it was.
bool CPianoRollViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool forNewView)
{
    const SViewStateKinds kinds{CPianoRollViewFactory::kGuid, SPianoRollState::kSize, CPianoRollViewFactory::kOldGuid,
                                SPianoRollState::kOldSize};
    std::vector<uint8_t> bytes;
    bool old = false;
    if (!ReadViewStateRecord(file, guid, size, kinds, bytes, old))
        return false;
    SPianoRollState state;
    if (!DecodePianoRollState(bytes.data(), bytes.size(), old, state))
        return false;
    RestoreNormalPlacement(state.placement);
    ApplyState(state, forNewView);
    return true;
}

// --- the view base ---------------------------------------------------------------------------

CAppViewFactory* CPianoRollViewFrame::GetFactory()
{
    return GetPianoRollViewFactory();
}

CView* CPianoRollViewFrame::GetView()
{
    return GetNotePane();
}

void CPianoRollViewFrame::GetFrameTitle(std::string& title)
{
    BeginTimelineFrameTitle(GetDocument(), title);
    CPianoRollView* notes = GetNotePane();
    CTrack* track = notes ? notes->GetTrack() : nullptr;
    // Without a track the title ends after the part that the timeline frame supplies.
    if (!track)
        return;
    const bool audio = CTrack::IsAudioPort(track->GetPort());
    title += LoadUiString(m_automation && audio ? kStrControllers : kStrPianoRoll).toStdString();
    title += " - ";
    const QString format = LoadUiString(kStrTrackTitle);
    char text[400];
    // The loaded text must take an int and then a string, as the built-in fallback does. Track
    // numbers count from 0, so track 2 named Bass reads "Track 3 Bass". A very long name is cut to
    // fit the buffer. The temporary UTF-8 bytes live until the call has returned.
    std::snprintf(text, sizeof text, format.isEmpty() ? "Track %d %s" : format.toUtf8().constData(),
                  track->GetNumber() + 1, track->GetName());
    title += text;
}

// A piano roll shows one track, so the flag makes no difference; without a track the set stays
// untouched and the answer is false.
bool CPianoRollViewFrame::GetTracks(int, std::set<CTrack*>& tracks)
{
    CPianoRollView* notes = GetNotePane();
    CTrack* track = notes ? notes->GetTrack() : nullptr;
    if (!track)
        return false;
    tracks.insert(track);
    return true;
}

// --- commands --------------------------------------------------------------------------------

bool CPianoRollViewFrame::TranslateAccelerator(int key, Qt::KeyboardModifiers mods)
{
    return RunAccelerator(key, mods,
                          {{Qt::Key_B, ID_TOOL_SCRUB}, {Qt::Key_D, ID_TOOL_DRAW}, {Qt::Key_E, ID_TOOL_ERASE},
                           {Qt::Key_L, ID_TOOL_DRAW_LINE}, {Qt::Key_N, ID_SNAP_TO_GRID}, {Qt::Key_S, ID_TOOL_SELECT},
                           {Qt::Key_T, ID_PICK_TRACK}});
}

// Serves two purposes: with a ui object it reports on the state of a command, and with null it
// runs the command. The result tells whether the command was taken, so an unknown id gives false
// and can be offered elsewhere.
bool CPianoRollViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    CTimeRulerView* ruler = GetTimeRuler();
    CPianoRollView* notes = GetNotePane();
    switch (id) {
    case ID_SNAP_TO_GRID:
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
        if (!OnRulerCommand(id, ui))
            return false;
        if (!ui)
            UpdateToolButtons();
        return true;
    case ID_TOOL_SELECT:
    case ID_TOOL_DRAW:
    case ID_TOOL_ERASE:
    case ID_TOOL_SCRUB:
    case ID_TOOL_DRAW_LINE:
        // The note pane decides first; if it refuses the tool, the controller pane is not asked
        // and the two stay on the same tool.
        if (!notes || !notes->OnCmdMsg(id, ui))
            return false;
        if (!ui) {
            // Both panes take a tool of the kind chosen.
            if (CControllerView* controllers = GetControllerView())
                controllers->OnCmdMsg(id, nullptr);
            UpdateToolButtons();
        }
        return true;
    case ID_PICK_TRACK:
        return notes && notes->OnCmdMsg(id, ui);
    case ID_ZOOM_IN_V:
    case ID_ZOOM_OUT_V:
        if (ui)
            ui->Enable(id == ID_ZOOM_IN_V ? m_verticalZoom > 2 : m_verticalZoom < 12);
        else
            OnCommand(id, CTimelineGutter::kPressed, nullptr);
        return true;
    case ID_LASSO:
        if (!ui)
            OnLasso();
        return true;
    case ID_SNAP_PROPERTIES:
        if (ui) {
            ui->Enable(true);
        } else if (ruler) {
            RunTimelineSnapDialog(*ruler);
            // The dialog works on the ruler and may switch snapping, which the tool bar button has
            // to show afterwards.
            UpdateToolButtons();
        }
        return true;
    default:
        return false;
    }
}

void CPianoRollViewFrame::focusInEvent(QFocusEvent* e)
{
    CChildFrame::focusInEvent(e);
    // The frame has no use for the keyboard itself, so the focus moves on to the notes.
    if (CPianoRollView* notes = GetNotePane())
        notes->setFocus();
}

void CPianoRollViewFrame::resizeEvent(QResizeEvent* e)
{
    // The note rows take a change of the frame's height; the controller row keeps its own.
    const int delta = e->size().height() - e->oldSize().height();
    // Qt gives an invalid old size on the first resize, which would yield a false difference.
    // After that, growing from 500 to 560 adds 60 to the note row. Automation frames and a folded
    // note row are left out, so the row does not open again.
    if (!m_automation && m_splitter && e->oldSize().isValid() && delta != 0 && m_splitter->GetRowSize(1) > 0) {
        const int d = PianoRollZoom::RowHeight(CPianoRollView::LineHeight(), m_verticalZoom);
        m_splitter->SetRowInfo(1, std::max(0, m_splitter->GetRowSize(1) + delta), 2 * d);
    }
    CChildFrame::resizeEvent(e);
    TraceGeometryLater();
}

void CPianoRollViewFrame::moveEvent(QMoveEvent* e)
{
    CChildFrame::moveEvent(e);
    TraceGeometryLater();
}

void CPianoRollViewFrame::TraceGeometryLater()
{
    // A timer of 0 fires once control is back in the event loop, after the pending move or resize
    // has been handled. With the frame as context, the call is dropped if the frame is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { TraceViewPane("piano-notes", GetNotePane()); });
}
