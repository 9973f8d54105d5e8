/*
 * Puts a tool bar, a status label and one audio view into a window and links them. Commands and
 * button states go through OnCmdMsg to the view, which holds the tool, snap and format state; the
 * frame keeps none of it. Keys pressed in the view's children are caught by an event filter and
 * tried as accelerators first. Saving and loading combine the view's layout with the window's
 * placement in one record.
 */
#include "views/audio/AudioViewFrame.h"

#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandTable.h"
#include "song/Track.h"
#include "ui/UiStrings.h"
#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFactory.h"
#include "views/audio/AudioViewLayout.h"
#include "views/base/CmdUI.h"
#include "views/timeline/TimelineFrame.h"
#include "views/timeline/ToolFaces.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Our own faces of the audio view's buttons; select, the line tool and Snap to Grid have the shared
// ones.
QIcon AudioToolFace(int id)
{
    return TimelineToolFace(id, [](QPainter& p, int face) {
        auto letters = [&](const char* text) {
            QFont small = p.font();
            small.setPixelSize(8);
            small.setBold(true);
            p.setFont(small);
            p.drawText(QRectF(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(text));
        };
        switch (face) {
        case ID_TOOL_SPLIT_SELECTION:
            p.drawEllipse(QRectF(2, 9, 4, 4));
            p.drawEllipse(QRectF(10, 9, 4, 4));
            p.drawLine(QPointF(5, 9), QPointF(11, 1));
            p.drawLine(QPointF(11, 9), QPointF(5, 1));
            return true;
        case ID_TOOL_SCRUB:
            p.drawLine(QPointF(8, 1), QPointF(8, 14));
            p.drawLine(QPointF(3, 7.5), QPointF(13, 7.5));
            p.drawLine(QPointF(3, 7.5), QPointF(5.5, 5));
            p.drawLine(QPointF(13, 7.5), QPointF(10.5, 5));
            return true;
        case ID_DISPLAY_MBT: letters("MBT"); return true;
        case ID_DISPLAY_SMPTE: letters("HMS"); return true;
        case ID_DISPLAY_SAMPLES: letters("123"); return true;
        case ID_SNAP_ZERO_CROSSING:
            p.drawLine(QPointF(1, 7.5), QPointF(15, 7.5));
            p.setPen(QPen(QColor(0, 96, 0), 1.5));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The first arc is thus the upper half of its box and the second the lower half; they
            // meet at x = 8 on the zero line, the middle of both boxes.
            p.drawArc(QRectF(1, 2, 7, 11), 0, 180 * 16);
            p.drawArc(QRectF(8, 2, 7, 11), 180 * 16, 180 * 16);
            return true;
        case ID_AUDIO_PICK_TRACKS:
            DrawListRowsFace(p);
            p.setPen(QPen(QColor(0, 0, 192), 2));
            p.drawLine(QPointF(2, 6), QPointF(14, 6));
            return true;
        case ID_SHOW_VOLUME_ENVELOPES:
            p.setPen(QPen(QColor(0, 128, 0), 1.5));
            p.drawPolyline(QPolygonF({{1, 12}, {5, 4}, {11, 4}, {15, 12}}));
            return true;
        case ID_SHOW_PAN_ENVELOPES:
            p.setPen(QPen(QColor(0, 0, 192), 1.5));
            p.drawPolyline(QPolygonF({{1, 7.5}, {5, 3}, {11, 12}, {15, 7.5}}));
            return true;
        default: return false;
        }
    });
}

} // namespace

CAudioViewFrame::CAudioViewFrame(CTunemillDoc* doc, CAudioView* view) : CTimelineFrame(doc), m_view(view)
{
    QVBoxLayout* layout = CreateToolBarHost();
    CreateToolBar();
    QWidget* host = layout->parentWidget();
    // The view may be null, so one is made here before the lines below use it without a check.
    if (!m_view)
        m_view = new CAudioView(doc);
    m_view->setParent(host);
    layout->addWidget(m_view, 1);
    setWidget(host);
    // The view takes the keys whenever the frame is activated.
    host->setFocusProxy(m_view);
    setFocusProxy(m_view);
    m_view->SetFrame(this);
    m_view->installEventFilter(this);
    // The search goes down through nested children but finds just those that exist now; a widget
    // added to the view later needs its own filter.
    for (QWidget* child : m_view->findChildren<QWidget*>())
        child->installEventFilter(this);
    resize(640, 400);
    // Comes last because the button states are asked from the view through OnCmdMsg.
    UpdateToolButtons();
}

CAudioViewFrame::~CAudioViewFrame()
{
    // The state goes to the settings as the frame closes.
    SaveStateToRegistry();
}

void CAudioViewFrame::CreateToolBar()
{
    // The last function is false for Pick Tracks alone, the one command here for which the view
    // reports no check mark.
    AddToolButtonGroups({{ID_TOOL_SELECT, ID_TOOL_SPLIT_SELECTION, ID_TOOL_DRAW_LINE, ID_TOOL_SCRUB},
                         {ID_DISPLAY_MBT, ID_DISPLAY_SMPTE, ID_DISPLAY_SAMPLES},
                         {ID_SNAP_TO_GRID, ID_SNAP_ZERO_CROSSING, ID_AUDIO_PICK_TRACKS},
                         {ID_SHOW_VOLUME_ENVELOPES, ID_SHOW_PAN_ENVELOPES}},
                        AudioToolFace, [](int id) { return id != ID_AUDIO_PICK_TRACKS; });
    // The status text starts 32 pixels right of the last button.
    auto* gap = new QWidget(m_toolBar);
    gap->setFixedWidth(32);
    m_toolBar->addWidget(gap);
    m_status = new QLabel(m_toolBar);
    m_status->setFont(CInterfaceFont::Normal());
    m_status->setMinimumWidth(240);
    m_toolBar->addWidget(m_status);
}

void CAudioViewFrame::ShowStatusText(const QString& text)
{
    if (m_status)
        m_status->setText(text);
}

QString CAudioViewFrame::GetStatusText() const
{
    return m_status ? m_status->text() : QString();
}

void CAudioViewFrame::UpdateToolButtons()
{
    // Passing a CCmdUI makes OnCmdMsg report the state without running the command. A button whose
    // command gets no answer keeps the state it had.
    for (auto& [id, action] : m_actions) {
        CCmdUI ui(id);
        if (!OnCmdMsg(id, &ui))
            continue;
        action->setEnabled(ui.IsEnabled());
        if (action->isCheckable())
            action->setChecked(ui.GetCheck() != 0);
    }
}

bool CAudioViewFrame::TranslateAccelerator(int key, Qt::KeyboardModifiers mods)
{
    return RunAccelerator(key, mods,
                          {{Qt::Key_A, ID_DISPLAY_SAMPLES}, {Qt::Key_B, ID_TOOL_SCRUB}, {Qt::Key_C, ID_TOOL_SPLIT_SELECTION},
                           {Qt::Key_H, ID_DISPLAY_SMPTE}, {Qt::Key_L, ID_TOOL_DRAW_LINE}, {Qt::Key_M, ID_DISPLAY_MBT},
                           {Qt::Key_N, ID_SNAP_TO_GRID}, {Qt::Key_S, ID_TOOL_SELECT}, {Qt::Key_T, ID_AUDIO_PICK_TRACKS}});
}

bool CAudioViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The frame's accelerators come first, whichever child has the keys.
    if (event->type() == QEvent::KeyPress && watched != m_view) {
        // Keys sent to the view itself are left out above, because its keyPressEvent calls
        // TranslateAccelerator too. Returning true keeps the key from the child, so an accelerator
        // letter does not also act there.
        auto* key = static_cast<QKeyEvent*>(event);
        if (TranslateAccelerator(key->key(), key->modifiers()))
            return true;
    }
    return CChildFrame::eventFilter(watched, event);
}

bool CAudioViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    // This list is narrower than the view's own. Lasso, split, envelope editing and clip
    // properties are handled by the view's OnCmdMsg but get false here. A new tool bar button
    // needs its id in this list, or its state and click do not reach the view.
    switch (id) {
    case ID_TOOL_SELECT: case ID_TOOL_SPLIT_SELECTION: case ID_TOOL_SCRUB:
    case ID_TOOL_DRAW_LINE: case ID_SNAP_TO_GRID: case ID_SNAP_ZERO_CROSSING: case ID_AUDIO_PICK_TRACKS:
    case ID_DISPLAY_MBT: case ID_DISPLAY_SMPTE: case ID_DISPLAY_SAMPLES:
    case ID_ZOOM_IN_H: case ID_ZOOM_OUT_H: case ID_ZOOM_IN_V: case ID_ZOOM_OUT_V:
    case ID_SHOW_VOLUME_ENVELOPES: case ID_SHOW_PAN_ENVELOPES:
    case ID_SNAP_PROPERTIES: case ID_SELECT_FROM_NOW: case ID_SELECT_THRU_NOW: case ID_SET_LOOP_POINTS:
        return m_view && m_view->OnCmdMsg(id, ui);
    default:
        return false;
    }
}

// --- the view base ------------------------------------------------------------------------------

CAppViewFactory* CAudioViewFrame::GetFactory()
{
    return GetAudioViewFactory();
}

CView* CAudioViewFrame::GetView()
{
    return m_view;
}

void CAudioViewFrame::GetFrameTitle(std::string& title)
{
    BeginTimelineFrameTitle(GetDocument(), title);
    const QString audio = LoadUiString(kStrAudio);
    title += audio.isEmpty() ? std::string("Audio") : audio.toStdString();
    title += " - ";
    // The empty map on the other branch makes the result a temporary; the const reference keeps it
    // alive until the function ends.
    const auto& picked = m_view ? m_view->PickedTracks() : std::map<int, CTrack*>();
    if (picked.size() == 1) {
        const CTrack* t = picked.begin()->second;
        const QString format = LoadUiString(kStrOneTrack);
        // Track numbers count from zero, so number 0 is shown as 1. A format from the string table
        // has to take an integer and then a C string, in that order.
        title += QString::asprintf(format.isEmpty() ? "Track %d %s" : format.toUtf8().constData(),
                                   picked.begin()->first + 1, t ? t->GetName() : "")
                     .toStdString();
    } else {
        // No picked track gets this text as well as several.
        const QString many = LoadUiString(kStrTracks);
        title += many.isEmpty() ? std::string("Multiple tracks") : many.toStdString();
    }
}

bool CAudioViewFrame::GetTracks(int flag, std::set<CTrack*>& tracks)
{
    if (!m_view)
        return false;
    for (const auto& [n, t] : m_view->PickedTracks()) {
        if (t)
            tracks.insert(t);
        // With a zero flag the loop stops after the lowest picked number, even when its track
        // pointer is null and nothing was added.
        if (!flag)
            break;
    }
    return true;
}

bool CAudioViewFrame::GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers)
{
    if (!m_view || !doc || !doc->GetSelection())
        return false;
    // Goes by the rows on show, not the picked map. Numbers are added to what the caller's set
    // already holds, and the result is true even when no row is selected.
    for (int row = 0; row < m_view->Rows().GetRowCount(); ++row) {
        const int n = m_view->Rows().GetRow(row).GetNumber();
        if (doc->GetSelection()->IsTrackSelected(n, false))
            numbers.insert(n);
    }
    return true;
}

bool CAudioViewFrame::SaveState(CFile& file)
{
    if (!m_view)
        return false;
    // The view fills in its part of the record and the frame adds the window placement.
    SAudioViewLayout layout = m_view->MakeLayout();
    GetPlacement(layout.placement);
    return WriteViewStateRecord(file, EncodeAudioViewLayout(layout));
}

bool CAudioViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool)
{
    // The identifier picks the decoder below: records under the old one have their own format. The
    // size is checked before the buffer is allocated, so a damaged size cannot ask for more than
    // kMaxRecord, 84 + 262144 = 262228 bytes.
    const bool old = guid == CAudioViewFactory::kOldGuid;
    if ((!old && !(guid == CAudioViewFactory::kGuid)) || !m_view || size < SAudioViewLayout::kFixedSize ||
        size > kMaxRecord)
        return false;
    std::vector<uint8_t> bytes(size);
    try {
        // A short read and a thrown file exception both count as failure.
        if (file.Read(bytes.data(), size) != size)
            return false;
    } catch (const CFileException&) {
        return false;
    }
    // Decoding goes into a local layout, so a record that fails leaves the view and the window as
    // they were.
    SAudioViewLayout layout;
    if (!(old ? DecodeOldAudioViewLayout(bytes.data(), bytes.size(), layout)
              : DecodeAudioViewLayout(bytes.data(), bytes.size(), layout)))
        return false;
    m_view->ApplyLayout(layout, false);
    // Placement and title follow the view's layout, since the title is built from the picked
    // tracks.
    RestorePlacement(layout.placement);
    OnUpdateFrameTitle();
    return true;
}
