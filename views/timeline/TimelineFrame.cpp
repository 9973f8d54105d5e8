/*
 * Turns user input on a timeline frame into commands and keeps its controls in step with the
 * ruler. Tool buttons and accelerator keys go through OnCmdMsg and then UpdateToolButtons, while
 * the gutter's controls come in through OnGutterCommand. Horizontal zoom travels both ways: a
 * fader move reaches the ruler through ApplyHorizontalZoomControl, and a zoom command run on the
 * ruler returns to the fader through ShowHorizontalZoom. A derived frame must call
 * CreateToolBarHost before it adds buttons and set m_splitter before CreateReadoutAndRuler or
 * RecalcSplitterLayout, which use those pointers unchecked.
 */
#include "views/timeline/TimelineFrame.h"

#include "views/base/ChildFrame.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "ui/SplitterWnd.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimelineGutter.h"
#include "resources/CommandTable.h"
#include "views/base/EmptyPaneView.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

int TimelineScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return 6;
    case QAbstractSlider::SliderToMaximum: return 7;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    // SB_NONE makes ConnectTimelineScrollBar drop the action.
    default: return SB_NONE;
    }
}

void BeginTimelineFrameTitle(const CTunemillDoc* doc, std::string& title)
{
    AppendModifiedMark(doc, title);
    title += " - ";
}

void RunTimelineSnapDialog(CTimeRulerView& ruler)
{
    int moveMode = ruler.GetSnapMoveMode();
    // The dialog edits a local copy of the move mode, so the ruler keeps its old mode unless
    // RunDialog returns true.
    if (ruler.GetSnapGrid().RunDialog(-1, -1, &moveMode))
        ruler.SetSnapMoveMode(moveMode);
    ruler.GetSnapGrid().Enable(true);
    ruler.update();
}

void ApplyHorizontalZoomControl(const CTimelineGutter& gutter, CTimeRulerView* ruler)
{
    if (!ruler)
        return;
    // The cast drops the fraction: a fader at 12.9 gives zoom 12, and moves that stay within one
    // whole step do not reach SetZoom.
    const int zoom = static_cast<int>(gutter.HorizontalZoomPos());
    if (zoom != ruler->GetZoom())
        ruler->SetZoom(zoom);
}

bool WriteViewStateRecord(CFile& file, const std::vector<uint8_t>& bytes)
{
    try {
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool ReadViewStateRecord(CFile& file, const GUID& guid, uint32_t size, const SViewStateKinds& kinds,
                         std::vector<uint8_t>& bytes, bool& old)
{
    // Set before the checks, so old has a value even when the function fails; for an unknown guid
    // it is false.
    old = guid == kinds.oldGuid;
    if (!old && guid != kinds.guid)
        return false;
    const uint32_t expected = old ? kinds.oldSize : kinds.size;
    // The size must match exactly, and it is checked before the read, so a refused record leaves
    // the stream where it was.
    if (size != expected)
        return false;
    bytes.assign(expected, 0);
    try {
        // After a short or failed read bytes still has the full expected size, so the caller must
        // go by the result and not by the vector.
        return file.Read(bytes.data(), expected) == expected;
    } catch (const CFileException&) {
        return false;
    }
}

void ConnectTimelineScrollBar(QScrollBar* bar, std::function<void(int code, int pos)> scroll)
{
    if (!bar)
        return;
    // The bar is also the connection's context object, so the connection ends with the bar and the
    // captured pointer is not used after that.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, scroll = std::move(scroll)](int action) {
        const int code = TimelineScrollCode(action);
        // Qt emits actionTriggered after it has moved sliderPosition but before value follows, so
        // value() would still give the old position here.
        if (code != SB_NONE)
            scroll(code, bar->sliderPosition());
    });
}

void SetCommandTips(QAction* action, int id, bool statusTip)
{
    const SCommandInfo* info = FindCommandInfo(id);
    if (!info)
        return;
    const QString prompt = QString::fromUtf8(info->prompt);
    // For "Zoom in\nIn" the break is at 7, so the tool tip is "In" and the status tip "Zoom in".
    // Without a break indexOf gives -1, and both tips become the whole prompt.
    action->setToolTip(prompt.mid(prompt.indexOf('\n') + 1));
    if (statusTip)
        action->setStatusTip(prompt.left(prompt.indexOf('\n')));
}

// --- the frame base --------------------------------------------------------------------------

CTimelineFrame::CTimelineFrame(CTunemillDoc* doc) : CChildFrame(doc, nullptr) {}

CTimelineFrame::~CTimelineFrame() = default;

CEmptyPaneView* CTimelineFrame::GetReadoutPane() const
{
    // The cast gives null when another kind of pane sits there, so frames with a different
    // splitter layout can call this too.
    return m_splitter ? dynamic_cast<CEmptyPaneView*>(m_splitter->GetPane(0, 0)) : nullptr;
}

CTimeRulerView* CTimelineFrame::GetTimeRuler() const
{
    return m_splitter ? dynamic_cast<CTimeRulerView*>(m_splitter->GetPane(0, 1)) : nullptr;
}

void CTimelineFrame::SetReadoutText(const QString& text)
{
    if (CEmptyPaneView* readout = GetReadoutPane()) {
        // The pane's window title is where the text is stored; GetReadoutText reads it back from
        // there.
        readout->setWindowTitle(text);
        readout->update();
    }
}

QString CTimelineFrame::GetReadoutText() const
{
    CEmptyPaneView* readout = GetReadoutPane();
    return readout ? readout->windowTitle() : QString();
}

QAction* CTimelineFrame::GetToolAction(int id) const
{
    for (const auto& [command, action] : m_actions)
        if (command == id)
            return action;
    return nullptr;
}

void CTimelineFrame::OnRecalcLayout(CSplitterWndEx* splitter)
{
    if (m_gutter)
        m_gutter->Layout(splitter);
}

QVBoxLayout* CTimelineFrame::CreateToolBarHost()
{
    // The host has no parent yet; the caller must hand it on to a widget that will own it.
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(host);
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_toolBar);
    return layout;
}

QAction* CTimelineFrame::AddToolButton(int id, const QIcon& face, bool checkable, bool statusTip)
{
    QAction* action = m_toolBar->addAction(face, QString());
    action->setCheckable(checkable);
    SetCommandTips(action, id, statusTip);
    // triggered, unlike toggled, is not emitted by setChecked, so code that updates a button's
    // check mark does not run its command again.
    QObject::connect(action, &QAction::triggered, m_toolBar, [this, id] { OnToolButton(id); });
    m_actions.emplace_back(id, action);
    return action;
}

void CTimelineFrame::AddToolButtonGroups(std::initializer_list<std::initializer_list<int>> groups,
                                         const std::function<QIcon(int)>& face,
                                         const std::function<bool(int)>& checkable)
{
    bool first = true;
    for (const auto& group : groups) {
        // The separator goes in before the group's ids are looked at, so a group holding only 0
        // still gets one: {{A}, {0}, {B}} gives A, two separators, B.
        if (!first)
            m_toolBar->addSeparator();
        first = false;
        for (int id : group)
            if (id)
                AddToolButton(id, face(id), checkable(id));
    }
}

void CTimelineFrame::OnToolButton(int id)
{
    // The null CCmdUI means run, not query. The command must come first, so that the buttons are
    // updated from the state it leaves behind.
    OnCmdMsg(id, nullptr);
    UpdateToolButtons();
}

bool CTimelineFrame::RunAccelerator(int key, Qt::KeyboardModifiers mods,
                                    std::initializer_list<std::pair<int, int>> table, bool shifted)
{
    // Only these modifiers are refused; others, such as Qt's keypad modifier, let the key through.
    Qt::KeyboardModifiers refused = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!shifted)
        refused |= Qt::ShiftModifier;
    if (mods & refused)
        return false;
    // The first entry with the key wins, and the key counts as used whatever OnCmdMsg returns.
    for (const auto& [letter, id] : table)
        if (key == letter) {
            OnCmdMsg(id, nullptr);
            UpdateToolButtons();
            return true;
        }
    return false;
}

CTimeRulerView* CTimelineFrame::CreateReadoutAndRuler(int lineHeight)
{
    m_splitter->SetPane(0, 0, new CEmptyPaneView);
    auto* ruler = new CTimeRulerView;
    m_splitter->SetPane(0, 1, ruler);
    const int d = lineHeight;
    // With lineHeight 10, a ruler row of 14 and a read-out height of 26, the row gets max(20, 28,
    // 26) = 28, while the last argument stays 20.
    m_splitter->SetRowInfo(0, std::max({2 * d, 2 * CTimeRulerView::RowHeight(), CEmptyPaneView::RowHeightForLines(2)}), 2 * d);
    return ruler;
}

void CTimelineFrame::RecalcSplitterLayout()
{
    m_splitter->RecalcLayout();
    if (QScrollBar* bar = m_splitter->GetHScrollBar(0)) {
        bar->setRange(0, 0);
        bar->setEnabled(false);
    }
}

CTimelineGutter& CTimelineFrame::CreateGutter(CSplitterWndEx* splitter, CTimelineGutter::SOptions options)
{
    m_gutter = std::make_unique<CTimelineGutter>(std::move(options));
    m_gutter->Create(splitter);
    return *m_gutter;
}

void CTimelineFrame::ShowHorizontalZoom(const CTimeRulerView* ruler)
{
    // Set without notification, so that the fader does not report the ruler's own zoom back as a
    // user change.
    if (m_gutter && ruler)
        m_gutter->SetHorizontalZoomPos(ruler->GetZoom(), false);
}

bool CTimelineFrame::OnRulerCommand(int id, CCmdUI* ui)
{
    CTimeRulerView* ruler = GetTimeRuler();
    if (!ruler || !ruler->OnCmdMsg(id, ui))
        return false;
    // A query with a CCmdUI leaves the zoom alone, so only a command that ran moves the fader.
    if (!ui)
        ShowHorizontalZoom(ruler);
    return true;
}

// The result tells whether the id belongs to the gutter, not whether anything happened: a zoom
// button's release changes nothing but still returns true.
bool CTimelineFrame::OnGutterCommand(int id, int code)
{
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    switch (id) {
    case ID_ZOOM_IN_V:
        if (code == CTimelineGutter::kPressed)
            OnZoomInVertical(shift);
        return true;
    case ID_ZOOM_OUT_V:
        if (code == CTimelineGutter::kPressed)
            OnZoomOutVertical(shift);
        return true;
    case ID_VZOOM_CONTROL:
        if (code == CTimelineGutter::kControlChanged)
            OnVerticalZoomControl();
        return true;
    case ID_HZOOM_CONTROL:
        if (code == CTimelineGutter::kControlChanged && m_gutter)
            ApplyHorizontalZoomControl(*m_gutter, GetTimeRuler());
        return true;
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
        if (CTimeRulerView* ruler = GetTimeRuler(); ruler && code == CTimelineGutter::kPressed) {
            // The ruler has to zoom first, since the fader is then set from the ruler's new value.
            ruler->OnCmdMsg(id, nullptr);
            ShowHorizontalZoom(ruler);
        }
        return true;
    case ID_LASSO:
        // The button toggles at its release; its press and the lock of a double-click (the
        // mode already on from the click before it) change nothing.
        if (code == CTimelineGutter::kClicked)
            OnLassoClicked();
        return true;
    default:
        return false;
    }
}

void CTimelineFrame::RestoreNormalPlacement(SWindowPlacement placement)
{
    // placement is a copy, so the caller's record keeps its showCmd.
    if (placement.showCmd == 2 || placement.showCmd == 3)
        placement.showCmd = 1;
    RestorePlacement(placement);
}
