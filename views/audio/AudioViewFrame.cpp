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

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Our own faces of the tool bar's buttons (16 x 15).
QIcon AudioToolFace(int id)
{
    QImage image(16, 15, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    QFont small = p.font();
    small.setPixelSize(8);
    small.setBold(true);
    auto letters = [&](const char* text) {
        p.setFont(small);
        p.drawText(QRectF(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(text));
    };
    switch (id) {
    case ID_TOOL_SELECT: {
        const QPointF arrow[] = {{4, 1}, {4, 13}, {7, 10}, {9.5, 14}, {11, 13}, {8.5, 9}, {12, 9}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        break;
    }
    case ID_TOOL_SPLIT_SELECTION:
        p.drawEllipse(QRectF(2, 9, 4, 4));
        p.drawEllipse(QRectF(10, 9, 4, 4));
        p.drawLine(QPointF(5, 9), QPointF(11, 1));
        p.drawLine(QPointF(11, 9), QPointF(5, 1));
        break;
    case ID_TOOL_DRAW_LINE:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(2, 13), QPointF(14, 2));
        break;
    case ID_TOOL_SCRUB:
        p.drawLine(QPointF(8, 1), QPointF(8, 14));
        p.drawLine(QPointF(3, 7.5), QPointF(13, 7.5));
        p.drawLine(QPointF(3, 7.5), QPointF(5.5, 5));
        p.drawLine(QPointF(13, 7.5), QPointF(10.5, 5));
        break;
    case ID_DISPLAY_MBT: letters("MBT"); break;
    case ID_DISPLAY_SMPTE: letters("HMS"); break;
    case ID_DISPLAY_SAMPLES: letters("123"); break;
    case ID_SNAP_TO_GRID:
        p.setPen(QPen(QColor(160, 0, 0), 2));
        p.drawArc(QRectF(3, 4, 10, 9), 180 * 16, 180 * 16);
        p.drawLine(QPointF(3, 8.5), QPointF(3, 2));
        p.drawLine(QPointF(13, 8.5), QPointF(13, 2));
        break;
    case ID_SNAP_ZERO_CROSSING:
        p.drawLine(QPointF(1, 7.5), QPointF(15, 7.5));
        p.setPen(QPen(QColor(0, 96, 0), 1.5));
        p.drawArc(QRectF(1, 2, 7, 11), 0, 180 * 16);
        p.drawArc(QRectF(8, 2, 7, 11), 180 * 16, 180 * 16);
        break;
    case ID_AUDIO_PICK_TRACKS:
        for (int y = 3; y <= 12; y += 3)
            p.drawLine(QPointF(2, y), QPointF(14, y));
        p.setPen(QPen(QColor(0, 0, 192), 2));
        p.drawLine(QPointF(2, 6), QPointF(14, 6));
        break;
    case ID_SHOW_VOLUME_ENVELOPES:
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        p.drawPolyline(QPolygonF({{1, 12}, {5, 4}, {11, 4}, {15, 12}}));
        break;
    case ID_SHOW_PAN_ENVELOPES:
        p.setPen(QPen(QColor(0, 0, 192), 1.5));
        p.drawPolyline(QPolygonF({{1, 7.5}, {5, 3}, {11, 12}, {15, 7.5}}));
        break;
    default:
        p.drawRect(QRectF(1.5, 3.5, 13, 8));
        break;
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

CAudioViewFrame::CAudioViewFrame(CTunemillDoc* doc, CAudioView* view) : CChildFrame(doc, nullptr), m_view(view)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar(host);
    layout->addWidget(m_toolBar);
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
    for (QWidget* child : m_view->findChildren<QWidget*>())
        child->installEventFilter(this);
    resize(640, 400);
    UpdateToolButtons();
}

CAudioViewFrame::~CAudioViewFrame()
{
    // The state goes to the settings as the frame closes.
    SaveStateToRegistry();
}

void CAudioViewFrame::CreateToolBar(QWidget* host)
{
    m_toolBar = new QToolBar(host);
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    const int groups[][4] = {{ID_TOOL_SELECT, ID_TOOL_SPLIT_SELECTION, ID_TOOL_DRAW_LINE, ID_TOOL_SCRUB},
                             {ID_DISPLAY_MBT, ID_DISPLAY_SMPTE, ID_DISPLAY_SAMPLES, 0},
                             {ID_SNAP_TO_GRID, ID_SNAP_ZERO_CROSSING, ID_AUDIO_PICK_TRACKS, 0},
                             {ID_SHOW_VOLUME_ENVELOPES, ID_SHOW_PAN_ENVELOPES, 0, 0}};
    bool first = true;
    for (const auto& group : groups) {
        if (!first)
            m_toolBar->addSeparator();
        first = false;
        for (int id : group) {
            if (!id)
                continue;
            QAction* action = m_toolBar->addAction(AudioToolFace(id), QString());
            action->setCheckable(id != ID_AUDIO_PICK_TRACKS);
            if (const SCommandInfo* info = FindCommandInfo(id)) {
                const QString prompt = QString::fromUtf8(info->prompt);
                action->setToolTip(prompt.mid(prompt.indexOf('\n') + 1));
            }
            QObject::connect(action, &QAction::triggered, m_toolBar, [this, id] {
                OnCmdMsg(id, nullptr);
                UpdateToolButtons();
            });
            m_actions.emplace_back(id, action);
        }
    }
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
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    int id = 0;
    switch (key) {
    case Qt::Key_A: id = ID_DISPLAY_SAMPLES; break;
    case Qt::Key_B: id = ID_TOOL_SCRUB; break;
    case Qt::Key_C: id = ID_TOOL_SPLIT_SELECTION; break;
    case Qt::Key_H: id = ID_DISPLAY_SMPTE; break;
    case Qt::Key_L: id = ID_TOOL_DRAW_LINE; break;
    case Qt::Key_M: id = ID_DISPLAY_MBT; break;
    case Qt::Key_N: id = ID_SNAP_TO_GRID; break;
    case Qt::Key_S: id = ID_TOOL_SELECT; break;
    case Qt::Key_T: id = ID_AUDIO_PICK_TRACKS; break;
    default: return false;
    }
    OnCmdMsg(id, nullptr);
    UpdateToolButtons();
    return true;
}

bool CAudioViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The frame's accelerators come first, whichever child has the keys.
    if (event->type() == QEvent::KeyPress && watched != m_view) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TranslateAccelerator(key->key(), key->modifiers()))
            return true;
    }
    return CChildFrame::eventFilter(watched, event);
}

bool CAudioViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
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
    const auto& picked = m_view ? m_view->PickedTracks() : std::map<int, CTrack*>();
    if (picked.size() == 1) {
        const CTrack* t = picked.begin()->second;
        const QString format = LoadUiString(kStrOneTrack);
        title += QString::asprintf(format.isEmpty() ? "Track %d %s" : format.toUtf8().constData(),
                                   picked.begin()->first + 1, t ? t->GetName() : "")
                     .toStdString();
    } else {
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
        if (!flag)
            break;
    }
    return true;
}

bool CAudioViewFrame::GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers)
{
    if (!m_view || !doc || !doc->GetSelection())
        return false;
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
    SAudioViewLayout layout = m_view->MakeLayout();
    GetPlacement(layout.placement);
    return WriteViewStateRecord(file, EncodeAudioViewLayout(layout));
}

bool CAudioViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool)
{
    const bool old = guid == CAudioViewFactory::kOldGuid;
    if ((!old && !(guid == CAudioViewFactory::kGuid)) || !m_view || size < SAudioViewLayout::kFixedSize ||
        size > kMaxRecord)
        return false;
    std::vector<uint8_t> bytes(size);
    try {
        if (file.Read(bytes.data(), size) != size)
            return false;
    } catch (const CFileException&) {
        return false;
    }
    SAudioViewLayout layout;
    if (!(old ? DecodeOldAudioViewLayout(bytes.data(), bytes.size(), layout)
              : DecodeAudioViewLayout(bytes.data(), bytes.size(), layout)))
        return false;
    m_view->ApplyLayout(layout, false);
    RestorePlacement(layout.placement);
    OnUpdateFrameTitle();
    return true;
}
