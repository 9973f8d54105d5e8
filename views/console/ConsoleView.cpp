#include "views/console/ConsoleView.h"

#include "console/ConsoleTrace.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ButtonPainting.h"
#include "ui/GradientButton.h"
#include "ui/OffscreenDC.h"
#include "ui/UiStrings.h"
#include "views/base/CmdUI.h"
#include "views/base/ConsoleToolBarLink.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MidiTrackStrip.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

enum EConsoleString { kStrDb = 16775, kStrMinusInf = 16780, kStrZeroPoint = 17328 };

constexpr int kNewStripWidth = 30;

} // namespace

CConsoleView::CConsoleView(CTunemillDoc* doc, QWidget* parent)
    : CView(doc, parent), CConsoleModel(doc), m_midiColor(GetSysColor(COLOR_BTNFACE))
{
    m_font = CInterfaceFont::Normal();
    QFontMetrics metrics(m_font);
    m_charWidth = metrics.averageCharWidth();
    m_lineHeight = std::max(8, metrics.height() + metrics.leading());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (IConsoleToolBarMaker* maker = IConsoleToolBarMaker::GetInstalled()) {
        m_toolBar = maker->MakeConsoleToolBar(this);
        if (m_toolBar)
            layout->addWidget(m_toolBar->GetWidget());
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->horizontalScrollBar()->setSingleStep(60);
    m_scroll->verticalScrollBar()->setSingleStep(15);
    m_pane = new QWidget;
    m_pane->setAutoFillBackground(true);
    m_pane->setPalette(QPalette(ToQColor(GetSysColor(COLOR_BTNFACE))));
    m_scroll->setWidget(m_pane);
    layout->addWidget(m_scroll, 1);
}

CConsoleView::~CConsoleView()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_currentStrip = nullptr;
    m_strips.clear();
    delete m_toolBar;
}

CConsoleView* CConsoleView::FromDocument(const CTunemillDoc* doc)
{
    return dynamic_cast<CConsoleView*>(CConsoleModel::FromDocument(doc));
}

CAppViewFactory* CConsoleView::GetFactory()
{
    return GetConsoleViewFactory();
}

void CConsoleView::GetFrameTitle(std::string& title)
{
    title += " - Console";
}

bool CConsoleView::SaveState(CFile& file)
{
    return WritePlacement(file);
}

bool CConsoleView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    if (size < sizeof wp || !ReadPlacement(file, sizeof wp, wp))
        return false;
    RestorePlacement(wp);
    return true;
}

IConsoleStrip* CConsoleView::GetStripAt(int index) const
{
    return m_strips[static_cast<size_t>(index)].strip.get();
}

CTrackStrip* CConsoleView::FindTrackStrip(int track) const
{
    for (const SStripInfo& info : m_strips) {
        int kind = info.strip->GetKind();
        if ((kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack) && info.strip->GetTrackNumber() == track)
            return static_cast<CTrackStrip*>(info.strip.get());
    }
    return nullptr;
}

int CConsoleView::GetScreenHeight() const
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

COffscreenDC* CConsoleView::GetStripBackground(int kind, QWidget* window)
{
    if (kind < 0 || kind > 10 || !window)
        return nullptr;
    auto& slot = m_backgrounds[static_cast<size_t>(kind)];
    if (!slot) {
        slot = std::make_unique<COffscreenDC>();
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        struct Fill {
            COLORREF top, bottom;
        };
        static const Fill kFills[10] = {
            {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {RGB(255, 255, 0), RGB(255, 255, 192)}, {0, RGB(255, 255, 192)},
            {RGB(0, 255, 0), RGB(192, 255, 192)}, {RGB(255, 0, 0), RGB(255, 192, 192)},
            {RGB(0, 0, 255), RGB(192, 192, 255)}, {RGB(0, 0, 255), RGB(192, 192, 255)},
        };
        if (kind == 10) {
            // 100 pixels wide and the strip height high: face at 70 per cent down to face.
            if (slot->Create(window, 100, std::max(1, m_stripHeight > 0 ? m_stripHeight : window->height())))
                if (CDC* dc = slot->GetDC())
                    FillGradientVertical(*dc, CRect(0, 0, slot->Width(), slot->Height()), ScaleColor(face, 70, 100),
                                         face, static_cast<COLORREF>(-1));
        } else {
            COLORREF top = kind <= 3 ? shadow : kind == 5 ? face : kFills[kind].top;
            COLORREF bottom = kind <= 3 ? face : kFills[kind].bottom;
            MakeGradientBackground(window, *slot, 0, top, bottom);
        }
    }
    return slot.get();
}

int CConsoleView::GetStripOffset(const CStrip* strip) const
{
    int offset = 0;
    for (const SStripInfo& info : m_strips) {
        if (info.strip.get() == strip)
            break;
        if (info.visible)
            offset += info.strip->width();
    }
    return offset;
}

void CConsoleView::SetCurrentStrip(CTrackStrip* strip)
{
    if (strip == m_currentStrip || !strip)
        return;
    CTrackStrip* old = m_currentStrip;
    m_currentStrip = strip;
    if (old)
        old->update();
    strip->update();
    CTunemillDoc* doc = CView::GetDocument();
    if (!doc)
        return;
    int previous = doc->SetCurrentTrack(strip->GetTrackNumber());
    doc->NotifyViews(this, hintCurrentTrack,
                     static_cast<intptr_t>((static_cast<uint32_t>(strip->GetTrackNumber()) << 16) |
                                           (static_cast<uint32_t>(previous) & 0xFFFF)));
}

double CConsoleView::ValueToGain(CConsoleControl* /*control*/, float value)
{
    // MIDI volume 0..127 as a gain: the square law of the volume controller, 103 at unity.
    auto velToGain = [](double v) { return (v * v) / (127.0 * 127.0); };
    return velToGain(value) / velToGain(103) * velToGain(103);
}

QString CConsoleView::FormatGain(double gain)
{
    if (gain <= 0)
        return LoadUiString(kStrMinusInf);
    double db = 20.0 * std::log10(gain);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3g", std::fabs(db));
    QString text = QString::fromLatin1(digits);
    if (std::fabs(db) < 1.0 && text.startsWith("0."))
        text = LoadUiString(kStrZeroPoint) + text.mid(2);
    if (db < 0 && text != "0")
        text.prepend('-');
    return text + LoadUiString(kStrDb);
}

void CConsoleView::ShowControlValue(CConsoleControl* control, int controller, int port, int channel)
{
    if (!control)
        return;
    int value = ConsoleEventValue(control->GetValue());
    m_shownValue = QString::number(controller) + ":" + QString::number(value);
    if (m_toolBar)
        m_toolBar->ShowControlValue(value, controller, port, channel);
}

void CConsoleView::ShowControlGain(CConsoleControl* control)
{
    if (!control)
        return;
    double gain = ValueToGain(control, control->GetValue());
    m_shownValue = FormatGain(gain);
    if (m_toolBar)
        m_toolBar->ShowGain(gain);
}

void CConsoleView::FocusNextStrip(CStrip* strip)
{
    std::vector<CStrip*> visible;
    for (const SStripInfo& info : m_strips)
        if (info.visible)
            visible.push_back(info.strip.get());
    if (visible.empty())
        return;
    auto it = std::find(visible.begin(), visible.end(), strip);
    CStrip* next = (it == visible.end() || it + 1 == visible.end()) ? visible.front() : *(it + 1);
    next->EnterFocus(true);
}

void CConsoleView::FocusPreviousStrip(CStrip* strip)
{
    std::vector<CStrip*> visible;
    for (const SStripInfo& info : m_strips)
        if (info.visible)
            visible.push_back(info.strip.get());
    if (visible.empty())
        return;
    auto it = std::find(visible.begin(), visible.end(), strip);
    CStrip* previous = (it == visible.end() || it == visible.begin()) ? visible.back() : *(it - 1);
    previous->EnterFocus(false);
}

CConsoleControl* CConsoleView::FindControl(int kind, int controlId, int identity) const
{
    IConsoleStrip* strip = FindStrip(kind, identity);
    return strip ? strip->GetControl(controlId) : nullptr;
}

std::unique_ptr<CStrip> CConsoleView::MakeTrackStrip(CTrack* track)
{
    // Audio tracks get their strips with the audio strip; the automation track never gets one.
    if (!track || CTrack::IsAudioPort(track->GetPort()) || track->GetMixAutomationFlag())
        return nullptr;
    auto strip = std::make_unique<CMidiTrackStrip>(this, track->GetNumber());
    strip->SetColor(m_midiColor);
    strip->SetName(QString::fromUtf8(track->GetName()));
    return strip;
}

bool CConsoleView::CreateStripWindow(CStrip* strip, int x, int width)
{
    strip->setGeometry(x, 0, width, std::max(m_stripHeight, 1));
    if (!strip->CreateControls(true))
        return false;
    strip->show();
    return true;
}

bool CConsoleView::BuildStrips()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
    if (!song)
        return false;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (track->GetMixAutomationFlag())
            SetAutomationTrack(track->GetNumber());
        std::unique_ptr<CStrip> strip = MakeTrackStrip(track);
        if (!strip)
            continue;
        if (track->GetNumber() == CView::GetDocument()->GetCurrentTrack())
            m_currentStrip = static_cast<CTrackStrip*>(strip.get());
        m_strips.push_back(SStripInfo{std::move(strip), false, true});
    }
    int height = 0;
    for (SStripInfo& info : m_strips) {
        if (!CreateStripWindow(info.strip.get(), 0, 60))
            return false;
        height = std::max(height, info.strip->GetStripRect().Height());
    }
    m_stripHeight = height;
    return true;
}

void CConsoleView::PlaceStrips()
{
    int x = 0;
    int tallest = 0;
    for (const SStripInfo& info : m_strips)
        if (info.visible && info.strip->GetKind() != IConsoleStrip::kAuxContainer)
            tallest = std::max(tallest, info.strip->GetStripRect().Height());
    if (tallest > 0)
        m_stripHeight = tallest;
    for (const SStripInfo& info : m_strips) {
        if (!info.visible)
            continue;
        CStrip* strip = info.strip.get();
        int w = strip->GetStripRect().Width();
        strip->setGeometry(x, 0, w, m_stripHeight);
        strip->MoveTo(x, 0, true);
        strip->update();
        x += w;
    }
    m_totalWidth = x;
    m_pane->resize(std::max(1, m_totalWidth), std::max(1, m_stripHeight));
}

void CConsoleView::Relayout()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    PlaceStrips();
    update();
}

void CConsoleView::FitFrameToStrips()
{
    QMdiSubWindow* frame = GetChildFrame();
    if (!frame || frame->isMaximized())
        return;
    int toolBarHeight = m_toolBar ? m_toolBar->GetWidget()->sizeHint().height() : 0;
    int toolBarWidth = m_toolBar ? m_toolBar->GetWidget()->sizeHint().width() : 0;
    QSize border = frame->size() - frame->contentsRect().size();
    int contentWidth = std::max(m_totalWidth, toolBarWidth);
    int width = contentWidth + border.width();
    if (QWidget* area = frame->parentWidget())
        width = std::min(width, std::max(100, area->width() - frame->x()));
    int height = m_stripHeight + toolBarHeight + border.height() + m_scroll->horizontalScrollBar()->sizeHint().height();
    frame->resize(width, height);
}

void CConsoleView::OnInitialUpdate()
{
    if (BuildStrips()) {
        m_created = true;
        Relayout();
        FitFrameToStrips();
        // Once the frame has its place on the screen.
        if (IsConsoleTraced())
            QTimer::singleShot(500, this, [this] { TraceGeometry(); });
    }
}

void CConsoleView::RebuildTrackStrip(int number)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
    if (!song)
        return;
    if (number == -1) {
        for (int t = 0; t < song->GetTracks().GetCount(); ++t)
            RebuildTrackStrip(song->GetTracks().GetKeyAt(t));
        return;
    }
    CTrack* track = song->GetTrack(number);
    if (!track)
        return;
    if (CTrackStrip* existing = FindTrackStrip(number)) {
        bool wantsMidi = CTrack::IsMidiPort(track->GetPort()) && !track->GetMixAutomationFlag();
        if (wantsMidi == (existing->GetKind() == IConsoleStrip::kMidiTrack))
            return;
        // A track that moved to an audio port (or became the automation track) leaves the row
        // until audio strips come.
        RemoveTrackStrip(number);
        return;
    }
    std::unique_ptr<CStrip> strip = MakeTrackStrip(track);
    if (!strip)
        return;
    CStrip* made = strip.get();
    m_strips.insert(m_strips.begin(), SStripInfo{std::move(strip), false, true});
    CreateStripWindow(made, 0, kNewStripWidth);
    SetCurrentStrip(static_cast<CTrackStrip*>(made));
    SortStrips();
}

void CConsoleView::RemoveTrackStrip(int number)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto it = m_strips.begin(); it != m_strips.end(); ++it) {
        int kind = it->strip->GetKind();
        if ((kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack) &&
            it->strip->GetTrackNumber() == number) {
            if (m_currentStrip == it->strip.get())
                m_currentStrip = nullptr;
            m_strips.erase(it);
            break;
        }
    }
    if (number == GetAutomationTrack() && number >= 0) {
        SetAutomationTrack(-1);
        OnAutomationTrackChanged(-1);
    }
    PlaceStrips();
}

void CConsoleView::SortStrips()
{
    // By track number, the other strips after the tracks in their order; no fixed table, so
    // numbers read from a file cannot index past one.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::stable_sort(m_strips.begin(), m_strips.end(), [](const SStripInfo& a, const SStripInfo& b) {
        auto key = [](const SStripInfo& s) {
            int kind = s.strip->GetKind();
            bool isTrack = kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack;
            return std::make_pair(isTrack ? 0 : 1, isTrack ? s.strip->GetTrackNumber() : 0);
        };
        return key(a) < key(b);
    });
    PlaceStrips();
}

void CConsoleView::ShiftTrackStrips(int first, int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (SStripInfo& info : m_strips) {
        int kind = info.strip->GetKind();
        if ((kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack) &&
            info.strip->GetTrackNumber() >= first)
            info.strip->SetTrack(info.strip->GetTrackNumber() + count);
    }
    if (count < 0)
        SortStrips();
}

void CConsoleView::RemapTrackStrips(const int16_t* table)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!table)
        return;
    for (SStripInfo& info : m_strips) {
        int kind = info.strip->GetKind();
        int number = info.strip->GetTrackNumber();
        if ((kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack) && number >= 0 && number < 256)
            info.strip->SetTrack(table[number]);
    }
}

void CConsoleView::ForwardHint(CView* sender, int hint, intptr_t arg)
{
    for (const SStripInfo& info : m_strips) {
        CStrip* strip = info.strip.get();
        bool all = arg == -1 || hint == hintClipLeaving || hint == hintSetup;
        bool attached = arg == GetAutomationTrack() && strip->GetKind() != IConsoleStrip::kMidiTrack &&
                        strip->GetKind() != IConsoleStrip::kAudioTrack;
        if (all || attached || strip->GetTrackNumber() == arg)
            strip->OnUpdate(sender, hint, arg);
    }
}

void CConsoleView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    if (hint < 1 || hint > 23)
        return;
    switch (hint) {
    case hintTempoMap:
    case hintMeterKeyMap:
    case 3:
    case hintTrackKeyOffset:
    case hintSelection:
    case hintTimebase: return;
    case hintTrackLeaving: RemoveTrackStrip(static_cast<int>(arg)); return;
    case hintTracksShifted: {
        int first = static_cast<int16_t>(arg & 0xFFFF);
        int count = static_cast<int16_t>((arg >> 16) & 0xFFFF);
        ShiftTrackStrips(first, count);
        return;
    }
    case hintTracksRemapped:
        RemapTrackStrips(reinterpret_cast<const int16_t*>(arg));
        SortStrips();
        return;
    case hintCurrentTrack: {
        int now = static_cast<int16_t>((arg >> 16) & 0xFFFF);
        int before = static_cast<int16_t>(arg & 0xFFFF);
        for (int track : {now, before})
            if (CTrackStrip* strip = FindTrackStrip(track)) {
                // The current-track outline runs 2 pixels along each edge.
                int w = strip->width(), h = strip->height();
                strip->update(QRect(0, 0, w, 2));
                strip->update(QRect(0, h - 2, w, 2));
                strip->update(QRect(0, 0, 2, h));
                strip->update(QRect(w - 2, 0, 2, h));
            }
        if (CTrackStrip* strip = FindTrackStrip(now))
            m_currentStrip = strip;
        return;
    }
    case hintNow:
    case 21:
    case hintAudioData:
        for (const SStripInfo& info : m_strips)
            info.strip->OnUpdate(sender, hint, arg);
        return;
    case hintTrackOutput:
    case hintTrackReplaced: {
        size_t before = m_strips.size();
        RebuildTrackStrip(static_cast<int>(arg));
        ForwardHint(sender, hint, arg);
        if (m_strips.size() != before)
            Relayout();
        return;
    }
    default: ForwardHint(sender, hint, arg); return;
    }
}

bool CConsoleView::OnCmdMsg(int id, CCmdUI* ui)
{
    static const SCmdEntry<CConsoleView> kCommands[] = {
        {ID_CONSOLE_RECORD_AUTOMATION, ID_CONSOLE_RECORD_AUTOMATION, &CConsoleView::OnRecordAutomation,
         &CConsoleView::OnUpdateRecordAutomation},
        {ID_CONSOLE_SNAPSHOT, ID_CONSOLE_SNAPSHOT, &CConsoleView::OnSnapshot, nullptr},
    };
    return DispatchCmd(this, kCommands, id, ui);
}

void CConsoleView::OnRecordAutomation(int)
{
    EnsureAutomationTrack();
    SetRecordAutomation(!GetRecordAutomation());
}

void CConsoleView::OnUpdateRecordAutomation(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(GetRecordAutomation() ? 1 : 0);
}

void CConsoleView::OnSnapshot(int)
{
    Snapshot();
}

std::string CConsoleView::DumpState() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::ostringstream out;
    for (const SStripInfo& info : m_strips) {
        CStrip* strip = info.strip.get();
        out << "strip kind=" << strip->GetKind() << " id=" << strip->GetIdentity() << " x=" << strip->x()
            << " width=" << strip->width() << " height=" << strip->height() << " name=\""
            << strip->GetName().toStdString() << "\"";
        std::vector<CConsoleControl*> controls;
        strip->ListControls(controls);
        for (CConsoleControl* c : controls)
            out << " " << c->GetId() << "=" << c->GetValue();
        out << "\n";
    }
    return out.str();
}

void CConsoleView::TraceState() const
{
    if (!IsConsoleTraced())
        return;
    std::istringstream lines(DumpState());
    for (std::string line; std::getline(lines, line);)
        ConsoleTrace("console state %s", line.c_str());
}

void CConsoleView::TraceGeometry() const
{
    if (!IsConsoleTraced())
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto rect = [](const QWidget* w) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        return std::to_string(at.x()) + " " + std::to_string(at.y()) + " " + std::to_string(w->width()) + " " +
               std::to_string(w->height());
    };
    for (const SStripInfo& info : m_strips)
        if (auto* midi = dynamic_cast<CMidiTrackStrip*>(info.strip.get()); midi && info.visible)
            ConsoleTrace("console geometry track %d volume %s", midi->GetTrackNumber(),
                         rect(&midi->VolumeFader()).c_str());
    if (auto* bar = m_toolBar ? qobject_cast<QToolBar*>(m_toolBar->GetWidget()) : nullptr)
        for (QAction* action : bar->actions())
            if (action->data().toInt() == ID_CONSOLE_RECORD_AUTOMATION)
                if (QWidget* button = bar->widgetForAction(action))
                    ConsoleTrace("console geometry record-automation %s", rect(button).c_str());
}
