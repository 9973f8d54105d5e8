/*
 * Builds the panel view, a strip of buttons above the window that shows the panel, and keeps both
 * in step with the song. Create makes the host, the panel, its window and the strip in that order,
 * and until it has finished, song hints and edit commands pass the panel by. Strip clicks arrive
 * in OnCommand and menu commands in OnCmdMsg, and both end in the same mode and snapshot handlers.
 * Changes of the song come in through OnUpdate. The record and update flags are kept here as well
 * as in the panel, so they are read back whenever the panel's content is replaced.
 */
#include "views/panel/PanelView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "editing/Hints.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelDesignerDialogs.h"
#include "platform/ui/Controls.h"
#include "ui/ButtonPainting.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ChkBit.h"
#include "ui/OurToolTipCtrl.h"
#include "views/base/AppViews.h"
#include "views/base/ViewTransport.h"
#include "views/panel/CmdWidgetSnapShot.h"
#include "views/panel/PanelEventObserver.h"
#include "views/panel/PanelViewFrame.h"
#include "views/panel/PanelViewTrace.h"
#include "views/panel/PanelWnd.h"
#include "views/panel/PanelcraftHostApp.h"

#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <set>

namespace {

constexpr int kStrSnapshotTip = 17208;
constexpr int kStrRecordTip = 17209;
constexpr int kStrUpdateTip = 17210;
constexpr int kStrDesignTip = 17211;
constexpr int kStrGridTip = 17212;
constexpr int kStrSnapToGrid = 29093;

QString Res(int id)
{
    return QString::fromUtf8(GetResString(GetResourceModule(), id));
}

// Our own small pictures for the strip, drawn on white (the buttons' transparent colour).
QImage StripPicture(int control)
{
    QImage image(16, 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    switch (control) {
    case CPanelView::kCtlSnapshot: // a camera
        p.setBrush(Qt::black);
        p.drawRect(1, 4, 13, 8);
        p.drawRect(5, 2, 4, 2);
        p.setBrush(QColor(160, 160, 160));
        p.drawEllipse(5, 5, 5, 5);
        break;
    case CPanelView::kCtlRecord: // a red dot
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(3, 3, 9, 9);
        break;
    case CPanelView::kCtlUpdate: // a track's events flowing into a widget
        p.drawLine(1, 7, 9, 7);
        p.drawLine(6, 4, 9, 7);
        p.drawLine(6, 10, 9, 7);
        p.drawRect(11, 2, 3, 11);
        break;
    case CPanelView::kCtlDesign: // a frame with its handles
        p.drawRect(3, 3, 9, 8);
        p.setBrush(Qt::black);
        for (int x : {1, 11})
            for (int y : {1, 10})
                p.drawRect(x, y, 2, 2);
        break;
    case CPanelView::kCtlSnap: // grid dots
        for (int x = 1; x < 16; x += 4)
            for (int y = 1; y < 15; y += 4)
                p.drawPoint(x, y);
        p.drawLine(1, 13, 13, 1);
        break;
    default: // the grid
        for (int x = 2; x < 16; x += 4)
            p.drawLine(x, 1, x, 13);
        for (int y = 2; y < 15; y += 4)
            p.drawLine(1, y, 14, y);
        break;
    }
    return image;
}

void WriteSetting(const char* name, int value)
{
    CRegKey key(CPanelView::kSettingsKey, CRegKey::modeCreate);
    key.SetDword(name, uint32_t(value));
}

} // namespace

// The view accepts focus only to pass it on to the panel window in focusInEvent. Its background
// takes the button colour, so that bare areas match the strip.
CPanelView::CPanelView(CTunemillDoc* doc) : CView(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
}

CPanelView::~CPanelView()
{
    // The observer keeps a bare pointer to the panel, so the panel is taken off its list before it
    // is destroyed. m_observed is set only after AddPanel succeeded, so a view whose Create failed
    // earlier skips this.
    if (m_observed)
        CPanelEventObserver::Get().RemovePanel(m_panel.get());
    // The window goes first: it is the panel's window and holds the undo history's actions.
    delete m_window;
    m_window = nullptr;
    // The panel was built on a bare pointer to the host, so it goes before the host.
    m_panel.reset();
    m_host.reset();
}

CSeq* CPanelView::GetSeq() const
{
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

// Does its work once; later calls return true at the first test. m_created is set only when the
// panel, the MIDI input and the strip all stand, and a failure on the way returns false with the
// flag still clear.
bool CPanelView::Create()
{
    if (m_created)
        return true;
    // 1. The strip's measures from the panel library's font.
    m_buttonWidth = 4 * GetPanelAvgCharWidth();
    // One and a half text lines for the buttons, plus 2 pixels above and 2 below: a line height of
    // 16 gives buttons of 24 in a strip of 28. Layout uses the same measures.
    m_stripHeight = 3 * GetPanelLineHeight() / 2 + 4;
    // 2. The host and the panel.
    InstallPanelDrawing();
    m_host = std::make_unique<CPanelcraftHostApp>(GetDocument(), this);
    m_panel = std::make_unique<CPanel>(m_host.get(), GetSeq());
    // The callbacks hold this; the view owns the host and destroys it in its own destructor, so
    // they do not outlive the view. The frame is looked up at each call, and a parent of another
    // type is passed over.
    m_host->onTitleChanged = [this] {
        if (auto* frame = dynamic_cast<CPanelViewFrame*>(parentWidget()))
            frame->UpdateTitle();
    };
    m_host->onInsertEnded = [this] { RefreshStrip(); };
    // A panel file's panel takes the file's name.
    m_host->layoutName = [] { return GetLayoutReadName(); };
    m_host->onApplyPlacement = [this] {
        if (auto* frame = dynamic_cast<CPanelViewFrame*>(parentWidget()))
            frame->ApplyPanelPlacement();
    };
    // 3. The panel window.
    m_window = new CPanelWnd(m_panel.get(), this);
    // 4. The tracks of the current command give the default panel; without any the panel
    // stays empty (a layout or panel file fills it).
    std::set<CTrack*> tracks;
    if (GetDocument() && GetTracksForCommand(GetDocument(), 1, tracks) && !tracks.empty()) {
        std::vector<int> numbers;
        for (CTrack* t : tracks)
            if (t)
                numbers.push_back(t->GetNumber());
        // The set is ordered by pointer, not by track, so the numbers are sorted to give the
        // default panel a stable order: 7, 2, 5 becomes 2, 5, 7.
        std::sort(numbers.begin(), numbers.end());
        if (!m_panel->BuildDefaultPanel(numbers))
            return false;
        m_panel->BuildTrackStreams();
        m_panel->UpdateToTime(m_panel->GetNow(), 1);
    }
    // Read before the strip is made, because RefreshStrip sets the Record and Update buttons from
    // these two members.
    m_panel->GetModes(&m_recordMode, &m_updateMode);
    // 5. MIDI input.
    if (!CPanelEventObserver::Get().AddPanel(m_panel.get(), ViewTransport(GetDocument()).GetMidiInput()))
        return false;
    m_observed = true;
    // 6. The strip.
    MakeStrip();
    Layout();
    m_window->UpdateScrollBars();
    m_window->show();
    m_created = true;
    // 7. The frame's title.
    if (auto* frame = dynamic_cast<CPanelViewFrame*>(parentWidget()))
        frame->UpdateTitle();
    TraceLater();
    return true;
}

void CPanelView::OnInitialUpdate()
{
    Create();
}

void CPanelView::MakeStrip()
{
    // The order of the add calls is the order on the strip, as Layout walks m_buttons from left to
    // right. The four buttons shown in both modes come first, so hiding the design buttons behind
    // them never moves them.
    m_tips = std::make_unique<COurToolTipCtrl>();
    m_tips->Create(this);
    auto add = [this](int id, bool check, const QImage& picture, const QString& tip) {
        auto* button = new CChkBit(0, false);
        const unsigned style =
            static_cast<unsigned>(check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | static_cast<unsigned>(WS_BORDER);
        button->CreateWithBitmap(QString(), style, CRect(0, 0, m_buttonWidth, m_stripHeight - 4), this, id, picture);
        m_tips->AddTool(button, tip);
        m_buttonTips.emplace_back(id, tip);
        m_buttons.push_back(button);
        return button;
    };
    add(kCtlSnapshot, false, StripPicture(kCtlSnapshot), Res(kStrSnapshotTip));
    add(kCtlRecord, true, StripPicture(kCtlRecord), Res(kStrRecordTip));
    add(kCtlUpdate, true, StripPicture(kCtlUpdate), Res(kStrUpdateTip));
    add(kCtlDesign, true, StripPicture(kCtlDesign), Res(kStrDesignTip));
    // An insert button takes its factory's command id as its control id. RefreshStrip and
    // OnCommand rely on this to get from a button to its widget type, so these ids must not
    // collide with the kCtl ones.
    for (int i = 0; i < CWidgetCtlFactory::GetCount(); ++i)
        if (CWidgetCtlFactory* factory = CWidgetCtlFactory::GetAt(i))
            add(factory->GetCommandId(), true, GetFactoryToolbarPicture(factory),
                QString::fromUtf8(factory->GetPrompt()));
    add(kCtlSnap, true, StripPicture(kCtlSnap), Res(kStrSnapToGrid));
    add(kCtlGrid, false, StripPicture(kCtlGrid), Res(kStrGridTip));
    RefreshStrip();
}

CChkBit* CPanelView::GetButton(int id) const
{
    for (CChkBit* b : m_buttons)
        if (b->GetDlgCtrlID() == id)
            return b;
    return nullptr;
}

QString CPanelView::GetButtonTip(int id) const
{
    for (const auto& [control, tip] : m_buttonTips)
        if (control == id)
            return tip;
    return {};
}

// Sets every button from the state of the view, the panel and its window, not from what the button
// showed before. It changes visibility but no positions, so a change of mode must be followed by
// Layout.
void CPanelView::RefreshStrip()
{
    const bool design = m_panel && m_panel->IsDesignMode();
    for (CChkBit* b : m_buttons) {
        const int id = b->GetDlgCtrlID();
        if (id == kCtlRecord)
            b->SetCheck(m_recordMode ? 1 : 0);
        else if (id == kCtlUpdate)
            b->SetCheck(m_updateMode ? 1 : 0);
        else if (id == kCtlDesign)
            b->SetCheck(design ? 1 : 0);
        else if (id == kCtlSnap) {
            b->SetCheck(m_window && m_window->IsSnap() ? 1 : 0);
            b->setVisible(design);
        } else if (id == kCtlGrid)
            b->setVisible(design);
        else if (id != kCtlSnapshot) {
            // An insert button: shown in design mode, down while its type waits.
            b->setVisible(design);
            // A pending type below 0 means that none is waiting, and then all the insert buttons
            // come up. Since only the factory of the pending type matches, arming one button
            // releases the one armed before.
            const CWidgetCtlFactory* pending =
                m_window && m_window->GetPendingType() >= 0 ? CWidgetCtlFactory::Lookup(m_window->GetPendingType()) : nullptr;
            b->SetCheck(pending && pending->GetCommandId() == id ? 1 : 0);
        }
    }
}

// Places the buttons from left to right. With a button width of 30, Snapshot stands at 2, Record
// at 32 and Update at 62; the gap of 10 puts Design at 102 and the next button at 142. Once the
// view is created, hidden buttons take no room; during Create every button gets a place.
void CPanelView::Layout()
{
    int x = 2;
    for (CChkBit* b : m_buttons) {
        if (b->isHidden() && m_created)
            continue;
        b->setGeometry(x, 2, m_buttonWidth, 3 * GetPanelLineHeight() / 2);
        x += m_buttonWidth;
        // A gap after the song's three buttons and after Design.
        if (b->GetDlgCtrlID() == kCtlUpdate || b->GetDlgCtrlID() == kCtlDesign)
            x += m_buttonWidth / 3;
    }
    // The panel window gets what is left below the strip. In a view no taller than the strip it
    // keeps its old place, as there would be no height to give it.
    if (m_window && width() > 0 && height() > m_stripHeight)
        m_window->setGeometry(0, m_stripHeight, width(), height() - m_stripHeight);
}

void CPanelView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // The small size of a minimised frame must not reach the panel window. Leaving its size alone
    // is also what lets the comparison below recognise a plain restore.
    if (IsMinimized())
        return;
    const QSize before = m_window ? m_window->size() : QSize();
    Layout();
    // Restored from a minimised frame, the window is given back its old size and so gets no
    // resize of its own, yet it missed the Now changes meanwhile.
    if (m_window && m_window->size() == before)
        m_window->CatchUpWithNow();
}

void CPanelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), m_stripHeight), palette().color(QPalette::Button));
}

void CPanelView::focusInEvent(QFocusEvent* event)
{
    CView::focusInEvent(event);
    if (m_window)
        m_window->setFocus();
}

// Either the frame or the view itself may be the minimised one. OnUpdate asks this to spare the
// widgets the Now changes that nobody can see.
bool CPanelView::IsMinimized() const
{
    const QWidget* frame = parentWidget();
    return (frame && frame->isMinimized()) || isMinimized();
}

void CPanelView::Repaint()
{
    if (m_window) {
        m_window->Paint();
        m_window->viewport()->update();
    }
}

// The loaded panel brings its own record and update modes. They are read back first, or the strip
// would go on showing those of the panel before.
void CPanelView::OnPanelLoaded()
{
    if (!m_panel)
        return;
    m_panel->GetModes(&m_recordMode, &m_updateMode);
    RefreshStrip();
    if (m_window)
        m_window->UpdateScrollBars();
    Repaint();
    TraceLater();
}

// The timer has the view as its context, so a view destroyed within the half second is not traced.
void CPanelView::TraceLater()
{
    // Once the frame has its place on the screen.
    if (IsPanelTraced())
        QTimer::singleShot(500, this, [this] { TracePanelView(*this); });
}

void CPanelView::SetDesignMode(bool on)
{
    if (!m_panel || !m_window)
        return;
    // Asking for the mode already set does nothing, so a widget held by the mouse or a selection
    // is not disturbed.
    if (m_panel->IsDesignMode() == on)
        return;
    // A widget held by the mouse lets go first.
    if (m_panel->IsDesignMode())
        m_window->DesignCancelMode();
    else
        m_window->UseCancelMode();
    m_panel->SetDesignMode(on);
    PanelTrace("panel design %d", on ? 1 : 0);
    // Leaving design mode disarms the waiting widget type and drops the selection. This comes
    // before RefreshStrip, which reads the pending type for the insert buttons.
    if (!on) {
        m_window->SetPendingType(-1);
        m_panel->ClearSelection();
    }
    // Visibility first, then places: Layout skips the buttons that RefreshStrip has just hidden.
    RefreshStrip();
    Layout();
    m_window->viewport()->update();
    m_window->setFocus();
    // The strip shows other buttons now.
    if (IsPanelTraced())
        QTimer::singleShot(0, this, [this] { TracePanelView(*this); });
}

void CPanelView::OnSnapshot()
{
    if (m_panel)
        TakePanelSnapshot(GetDocument(), m_panel.get());
}

void CPanelView::OnRecordMode()
{
    if (!m_panel)
        return;
    // The button's check is the source of the mode, so it must already show the new state when
    // this runs. A click has changed it by then; the menu command changes it by hand in OnCmdMsg.
    CChkBit* b = GetButton(kCtlRecord);
    m_recordMode = b && b->GetCheck() ? 1 : 0;
    WriteSetting("RecordMode", m_recordMode);
    m_panel->SetModes(m_recordMode, m_updateMode);
}

void CPanelView::OnUpdateMode()
{
    if (!m_panel)
        return;
    CChkBit* b = GetButton(kCtlUpdate);
    m_updateMode = b && b->GetCheck() ? 1 : 0;
    WriteSetting("UpdateMode", m_updateMode);
    m_panel->SetModes(m_recordMode, m_updateMode);
    // Switching updating on brings the widgets to the current Now at once, instead of leaving them
    // as they are until Now next moves.
    if (m_updateMode)
        m_panel->UpdateToTime(m_panel->GetNow(), 1);
}

// Takes only clicks that come with their control; anything else returns false and is left to
// others. The cast relies on the sender being one of the strip's buttons. After a handled click
// the focus goes back to the panel window, so that keys reach the panel and not the button.
bool CPanelView::OnCommand(int id, int code, QWidget* ctrl)
{
    if (!ctrl || code != CChkBit::kClicked || !m_panel)
        return false;
    auto* button = static_cast<CChkBit*>(ctrl);
    switch (id) {
    case kCtlSnapshot: OnSnapshot(); break;
    case kCtlRecord: OnRecordMode(); break;
    case kCtlUpdate: OnUpdateMode(); break;
    case kCtlDesign: SetDesignMode(button->GetCheck() != 0); break;
    case kCtlSnap: m_window->SetSnap(button->GetCheck() != 0); break;
    case kCtlGrid: {
        int x = 0, y = 0;
        m_window->GetSnapGrid(&x, &y);
        // The dialog works on copies of the grid steps, so cancelling it changes neither the grid
        // nor the panel's modified state.
        if (GetPanelDesignerDialogs().EditSnapGrid(this, m_panel.get(), &x, &y)) {
            m_window->SetSnapGrid(x, y);
            m_panel->SetModified();
        }
        break;
    }
    default: {
        // An insert button arms its type, or disarms it when pressed again.
        int type = -1;
        for (int i = 0; i < CWidgetCtlFactory::GetCount(); ++i)
            if (CWidgetCtlFactory* f = CWidgetCtlFactory::GetAt(i); f && f->GetCommandId() == id)
                type = f->GetType();
        // No factory has this id, so the click is not one of the strip's commands.
        if (type < 0)
            return false;
        m_window->SetPendingType(button->GetCheck() ? type : -1);
        RefreshStrip();
        break;
    }
    }
    if (m_window)
        m_window->setFocus();
    return true;
}

// Returns 0 for a command that is not an edit command. OnCmdMsg takes 0 as a sign to go on with
// its other cases, so no panel command may have that value.
int CPanelView::PanelEditCommand(int id) const
{
    switch (id) {
    case ID_EDIT_CUT: return CPanelWnd::kCmdCut;
    case ID_EDIT_COPY: return CPanelWnd::kCmdCopy;
    case ID_EDIT_PASTE: return CPanelWnd::kCmdPaste;
    case ID_EDIT_DELETE: return CPanelWnd::kCmdDelete;
    case ID_EDIT_UNDO: return CPanelWnd::kCmdUndo;
    case ID_EDIT_REDO: return CPanelWnd::kCmdRedo;
    case ID_EDIT_HISTORY: return CPanelWnd::kCmdHistory;
    default: return 0;
    }
}

// Serves two kinds of call: with ui it only sets the state of the menu item, without it the
// command runs. True means that the command was dealt with here, even if it had no effect, and
// false that it should be looked for elsewhere.
bool CPanelView::OnCmdMsg(int id, CCmdUI* ui)
{
    const bool hasPanel = m_panel != nullptr && m_created;
    // In design mode Edit acts on the panel; in use mode on the song.
    if (hasPanel && m_panel->IsDesignMode())
        if (const int panelId = PanelEditCommand(id)) {
            if (ui) {
                ui->Enable(m_window->IsDesignCommandEnabled(panelId));
                if (panelId == CPanelWnd::kCmdUndo)
                    ui->SetText(m_window->GetUndoHistory().GetUndoMenuText().c_str());
                else if (panelId == CPanelWnd::kCmdRedo)
                    ui->SetText(m_window->GetUndoHistory().GetRedoMenuText().c_str());
            } else {
                m_window->DesignCommand(panelId);
            }
            return true;
        }
    switch (id) {
    case kCmdSnapshot:
    case kCmdRecordMode:
    case kCmdUpdateMode:
    case kCmdSpare1:
    case kCmdSpare2:
        if (ui) {
            ui->Enable(hasPanel);
            if (id == kCmdRecordMode)
                ui->SetCheck(m_recordMode);
            else if (id == kCmdUpdateMode)
                ui->SetCheck(m_updateMode);
            return true;
        }
        // Without a finished panel the command is still claimed, but nothing runs.
        if (!hasPanel)
            return true;
        if (id == kCmdSnapshot)
            OnSnapshot();
        else if (id == kCmdRecordMode || id == kCmdUpdateMode) {
            // The mode handlers read the new mode from the button, so it is flipped before they
            // are called.
            if (CChkBit* b = GetButton(id == kCmdRecordMode ? kCtlRecord : kCtlUpdate))
                b->SetCheck(b->GetCheck() ? 0 : 1);
            id == kCmdRecordMode ? OnRecordMode() : OnUpdateMode();
        }
        return true;
    case kCmdSpare3:
    case kCmdSpare4:
        if (ui)
            ui->Enable(false);
        return true;
    default: return false;
    }
}

void CPanelView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    if (!m_panel || !m_window || !m_created) {
        CView::OnUpdate(sender, hint, arg);
        return;
    }
    switch (hint) {
    case hintTracksChanged:
    case hintTrackOutput:
    case hintTrackVolPan:
        // A change of the track list, or a negative arg, refreshes the actions of all tracks by
        // way of -1; otherwise arg is passed on to limit the refresh.
        m_panel->RefreshActions(hint == hintTracksChanged || arg < 0 ? -1 : int(arg));
        break;
    case hintNow:
        // What a minimised view misses here is made up for in resizeEvent when the frame is
        // restored.
        if (!IsMinimized())
            m_panel->UpdateToTime(int32_t(arg), 0);
        break;
    case hintTrackReplaced:
        // The panel's streams still come from the track before the replacement, so they are
        // rebuilt before the widgets are read again at Now.
        m_panel->BuildTrackStreams();
        m_panel->RefreshActive();
        if (!IsMinimized())
            m_panel->UpdateToTime(m_panel->GetNow(), 1);
        Repaint();
        break;
    case hintTrackLeaving:
        m_panel->BuildTrackStreams();
        Repaint();
        break;
    case hintTracksShifted: {
        CWCluster* root = m_panel->GetRootCluster();
        // The high half of arg is a signed count: 0xFFFE0000 gives -2, which takes track 5 to 3.
        // The result is held between 1 and 255, so 254 moved by 3 ends at 255 and 2 moved by -4 at
        // 1. A root without an assigned track keeps its number.
        const int count = int(int16_t(uint32_t(arg) >> 16));
        const int number = root->GetTrackNumber();
        if (number > 0 && root->IsTrackAssigned()) {
            const int moved = number + count;
            root->SetTrackNumber(moved > 254 ? 255 : moved < 1 ? 1 : moved);
        }
        m_panel->BuildTrackStreams();
        Repaint();
        break;
    }
    case hintTracksRemapped: {
        CWCluster* root = m_panel->GetRootCluster();
        // The table counts tracks from 0 while the panel counts from 1, hence the -1 on the index
        // and the +1 on the value: with map[4] == 1, track 5 becomes track 2. Numbers above 256
        // are left alone, so the index never passes 255.
        const auto* map = reinterpret_cast<const int16_t*>(arg);
        const int number = root->GetTrackNumber();
        if (map && number > 0 && number <= 256 && root->IsTrackAssigned())
            root->SetTrackNumber(map[number - 1] + 1);
        // Follows the new root number, since the streams are looked up for the tracks as they are
        // numbered now.
        m_panel->BuildTrackStreams();
        Repaint();
        break;
    }
    case hintSetup: Repaint(); break;
    default: break;
    }
}
