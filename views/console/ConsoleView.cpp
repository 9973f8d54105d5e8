/*
 * Builds and runs the console window of a song: a strip for each track, a container for the aux
 * buses and a strip for each main bus, held left to right in m_strips with their visibility.
 * OnInitialUpdate builds the strips, reads the stored state and lays them out, in that order;
 * later changes arrive as hints at OnUpdate, which adds, swaps, renumbers or removes strips and
 * forwards the rest. m_lock guards the list, which the meter timer's tick also locks. m_strips
 * owns the strips, while m_currentStrip and m_auxContainer only point into it and must be moved or
 * cleared before a strip goes.
 */
#include "views/console/ConsoleView.h"

#include "views/base/AppViews.h"

#include "console/AuxCustomNames.h"
#include "console/ConsoleTrace.h"
#include "song/SeqBag.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ButtonPainting.h"
#include "ui/GradientButton.h"
#include "ui/OffscreenDC.h"
#include "ui/UiStrings.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdUI.h"
#include "views/base/ConsoleToolBarLink.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MidiTrackStrip.h"
#include "audio/AudFxLoop.h"
#include "audio/AudGain.h"
#include "views/console/AudioTrackStrip.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/MainStrip.h"
#include "views/console/PeaveyMap.h"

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

enum EConsoleString { kStrDb = 16775, kStrMinusInf = 16780, kStrAuxBuses = 16782, kStrZeroPoint = 17328 };

constexpr int kNewStripWidth = 30;

} // namespace

// Makes only the toolbar and the empty scrolling pane; the strips wait for OnInitialUpdate, and
// until then m_created stays false. Without an installed maker there is no toolbar, which is why
// m_toolBar is tested wherever it is used.
CConsoleView::CConsoleView(CTunemillDoc* doc, QWidget* parent)
    : CView(doc, parent), CConsoleModel(doc), m_midiColor(GetSysColor(COLOR_BTNFACE)),
      m_audioColor(GetSysColor(COLOR_BTNFACE)), m_auxColor(GetSysColor(COLOR_BTNFACE)),
      m_mainColor(GetSysColor(COLOR_BTNFACE))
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
        // A surface installed before this console opened shows its bank at once; later moves
        // arrive through ShowSurfaceBank.
        if (const CPeaveyMap* surface = CPeaveyMap::GetSurface(); surface && m_toolBar)
            m_toolBar->ShowBank(surface->GetStoredTrackSelection(), surface->GetMainBus());
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // PlaceStrips sizes the pane itself. A resizable widget would be stretched by the scroll area
    // to the window instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->horizontalScrollBar()->setSingleStep(60);
    m_scroll->verticalScrollBar()->setSingleStep(15);
    // No parent is needed, as setWidget hands the pane to the scroll area.
    m_pane = new QWidget;
    m_pane->setAutoFillBackground(true);
    m_pane->setPalette(QPalette(ToQColor(GetSysColor(COLOR_BTNFACE))));
    m_scroll->setWidget(m_pane);
    layout->addWidget(m_scroll, 1);
    // The letter keys and the scroll keys are the view's.
    setFocusPolicy(Qt::StrongFocus);
    CreateGroups();
    CChildFrame::AdviseSink(this);
}

IPlayTransport& CConsoleView::Transport() const
{
    return ViewTransport(CView::GetDocument());
}

// These forwarders ask the view for its transport on each call and keep no pointer to it, so they
// follow whatever ViewTransport gives for the document.
int CConsoleView::CTransportInputs::GetInputCount() const
{
    return m_view.Transport().GetAudioInputCount();
}

std::string CConsoleView::CTransportInputs::GetInputDescription(int input) const
{
    return m_view.Transport().GetAudioInputDescription(input);
}

void CConsoleView::CTransportInputs::ArmRecord(int input, int track, bool arm)
{
    m_view.Transport().ArmAudioInput(input, track, arm);
}

void CConsoleView::CTransportInputs::SetInputMonitorOutput(int input, int output)
{
    m_view.Transport().SetAudioInputMonitorOutput(input, output);
}

int CConsoleView::CTransportInputs::AudioOutputOfPort(int port) const
{
    return m_view.Transport().AudioOutputOfPort(port);
}

// The order matters. The state is stored while the strips still exist, the observer and frame
// links go before the strips they could reach, and the timer stops before the lock is taken,
// because its tick takes the same lock.
CConsoleView::~CConsoleView()
{
    // The song keeps the console's state when only the console goes.
    if (!IsClosingDocumentViews())
        StoreStateInSong();
    CConsoleEventObserver::Get().RemoveView(this);
    CChildFrame::UnadviseSink(this);
    StopMeterTimer();
    if (m_monitorRequested)
        Transport().EnableInputMonitor(false);
    m_inputs.DisarmAudioInputs();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Both point at strips that m_strips owns, so they are cleared before the list is emptied and
    // a strip's destructor finds no stale pointer here.
    m_currentStrip = nullptr;
    m_auxContainer = nullptr;
    // Strips going now give back no monitoring: the console's own is over.
    m_monitorRequested = false;
    m_strips.clear();
    delete m_toolBar;
}

CConsoleView* CConsoleView::FromDocument(const CTunemillDoc* doc)
{
    return dynamic_cast<CConsoleView*>(CConsoleModel::FromDocument(doc));
}

// Goes to the toolbar of each open console, not just the driven one, so they all show the same
// bank.
void CConsoleView::ShowSurfaceBank(int firstTrack, int mainBus)
{
    for (CConsoleModel* model : AllConsoles())
        if (auto* view = dynamic_cast<CConsoleView*>(model); view && view->m_toolBar)
            view->m_toolBar->ShowBank(firstTrack, mainBus);
}

CAppViewFactory* CConsoleView::GetFactory()
{
    return GetConsoleViewFactory();
}

void CConsoleView::GetFrameTitle(std::string& title)
{
    AppendModifiedMark(GetDocument(), title);
    title += " - Console";
}

// There is no range check: the index has to be from 0 to one less than the number of strips.
IConsoleStrip* CConsoleView::GetStripAt(int index) const
{
    return m_strips[static_cast<size_t>(index)].strip.get();
}

// The kind is tested as well as the number, because bus strips carry the automation track's number
// through SetTrack and are not CTrackStrip objects, which the cast relies on.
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

// Backgrounds are painted on first request and kept by kind, 0 to 10; another kind or a null
// window gives null.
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
            // Kinds 0 to 3 run from shadow to face, so their table rows are mere fillers. Kind 5
            // takes the face colour at the top and only its bottom from the table; 4 and 6 to 9
            // take both.
            COLORREF top = kind <= 3 ? shadow : kind == 5 ? face : kFills[kind].top;
            COLORREF bottom = kind <= 3 ? face : kFills[kind].bottom;
            MakeGradientBackground(window, *slot, 0, top, bottom);
        }
    }
    return slot.get();
}

// Adds the widths of the visible strips before this one: after strips of 60, a hidden 60 and 80
// the offset is 140. A strip not in the list gets the width of all visible strips.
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

// The member changes before the document is told, so a call that comes back with the same strip
// ends at the first test.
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
    // The new track goes in the high word and the previous one in the low: from 2 to 5 gives
    // 0x00050002. A previous track of -1 becomes 0xFFFF, which OnUpdate reads back as a signed -1.
    doc->NotifyViews(this, hintCurrentTrack,
                     static_cast<intptr_t>((static_cast<uint32_t>(strip->GetTrackNumber()) << 16) |
                                           (static_cast<uint32_t>(previous) & 0xFFFF)));
}

double CConsoleView::ValueToGain(CConsoleControl* control, float value)
{
    // A main volume follows the velocity law (103 unity, 127 eight times); every other control
    // the volume law at the unity of velocity 103.
    const int v = ConsoleEventValue(value);
    auto* owner = control ? dynamic_cast<IConsoleStrip*>(control->GetOwner()) : nullptr;
    if (owner && owner->GetKind() == IConsoleStrip::kMainBus)
        return AudMidiVelToGain(v);
    return AudMidiVolToGain(v) * AudMidiVelToGain(103);
}

// Three significant digits, sign handled apart: a gain of 0.5 is -6.0206 dB and shows 6.02 with a
// minus in front. Zero and below are caught first, as their logarithm is not a finite number.
QString CConsoleView::FormatGain(double gain)
{
    if (gain <= 0)
        return LoadUiString(kStrMinusInf);
    double db = 20.0 * std::log10(gain);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3g", std::fabs(db));
    QString text = QString::fromLatin1(digits);
    // Only the leading "0." is replaced by the interface's own text: for a gain of 0.95 the digits
    // are 0.446, and 446 is kept after it.
    if (std::fabs(db) < 1.0 && text.startsWith("0."))
        text = LoadUiString(kStrZeroPoint) + text.mid(2);
    if (db < 0 && text != "0")
        text.prepend('-');
    return text + LoadUiString(kStrDb);
}

// The text is kept in m_shownValue even without a toolbar, as controller and value: controller 7
// at 100 gives 7:100.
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

// Hidden strips are skipped and the end wraps round: with A, B and C visible, C leads to A. A
// strip that is null, hidden or unknown leads to the first.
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

// The mirror of FocusNextStrip: A leads back to C, and a strip not among the visible ones leads to
// the last. EnterFocus gets false here and true there, so a strip can tell the direction.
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

// Null when either the strip or the control is missing. ReadStateFromSong and LoadGroups count on
// this to pass over stored entries with no counterpart.
CConsoleControl* CConsoleView::FindControl(int kind, int controlId, int identity) const
{
    IConsoleStrip* strip = FindStrip(kind, identity);
    return strip ? strip->GetControl(controlId) : nullptr;
}

// Chooses the strip class by the track's port. The result is not yet in m_strips and has no
// controls; the caller has to store it and then call CreateStripWindow.
std::unique_ptr<CStrip> CConsoleView::MakeTrackStrip(CTrack* track)
{
    // The automation track never gets a strip.
    if (!track || track->GetMixAutomationFlag())
        return nullptr;
    std::unique_ptr<CStrip> strip;
    if (CTrack::IsAudioPort(track->GetPort())) {
        strip = std::make_unique<CAudioTrackStrip>(this, track->GetNumber());
        strip->SetColor(m_audioColor);
    } else {
        strip = std::make_unique<CMidiTrackStrip>(this, track->GetNumber());
        strip->SetColor(m_midiColor);
    }
    strip->SetName(QString::fromUtf8(track->GetName()));
    return strip;
}

bool CConsoleView::BuildBusStrips()
{
    // The aux buses in a container, then a strip per main bus, both attached to the automation
    // track. Effects are not hosted, so a bus's "effect factory" is the song's aux count.
    CSeq* song = CView::GetDocument()->GetSong();
    // Without a song the default count is used, and a larger count from the song is cut to
    // MaxLoops.
    const int auxCount = std::min(song ? song->GetFxLoopCount() : static_cast<int>(CAudFxLoop::DefaultCount),
                                  static_cast<int>(CAudFxLoop::MaxLoops));
    CSeqBag* item = nullptr;
    // A negative item length is read as 0.
    if (song && song->GetBags().Find(kAuxCustomNamesItem, &item) && item)
        m_auxNames = ReadAuxCustomNames(item->GetData(), static_cast<size_t>(std::max(item->GetLength(), 0)));
    if (auxCount > 0) {
        auto container = std::make_unique<CAuxStripContainer>(this);
        container->SetName(LoadUiString(kStrAuxBuses));
        for (int bus = 0; bus < auxCount; ++bus) {
            auto aux = std::make_unique<CAuxStrip>(this, bus);
            aux->SetColor(m_auxColor);
            const std::vector<std::string>& names = m_auxNames;
            // Buses past the end of the stored names get a numbered one, counted from 1: bus 3
            // becomes "Aux  4".
            aux->SetName(static_cast<size_t>(bus) < names.size() ? QString::fromStdString(names[static_cast<size_t>(bus)])
                                                                 : QString("Aux  %1").arg(bus + 1));
            container->AddStrip(std::move(aux));
        }
        // The plain pointer is taken here because the move into m_strips below empties the
        // unique_ptr.
        m_auxContainer = container.get();
        // The automation track is known by now, since BuildStrips goes through the tracks first.
        // If it changes later, OnAutomationTrackChanged passes the new number on.
        if (GetAutomationTrack() >= 0)
            container->SetTrack(GetAutomationTrack());
        m_strips.push_back(SStripInfo{std::move(container), false, true});
    }
    IPlayTransport& transport = Transport();
    const int mains = transport.GetMainBusCount();
    // Two buses with two output meters give true, two buses with four meters false.
    const bool oneMeter = mains == transport.GetOutputMeterCount();
    for (int bus = 0; bus < mains; ++bus) {
        auto strip = std::make_unique<CMainStrip>(this, bus, oneMeter);
        strip->SetName(QString::fromStdString(transport.GetMainBusDescription(bus)));
        strip->SetColor(m_mainColor);
        if (GetAutomationTrack() >= 0)
            strip->SetTrack(GetAutomationTrack());
        m_strips.push_back(SStripInfo{std::move(strip), false, true});
    }
    return true;
}

// Only the container and the main strips follow the automation track; track strips keep their own
// numbers. RemoveTrackStrip passes -1 when that track goes.
void CConsoleView::OnAutomationTrackChanged(int track)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const SStripInfo& info : m_strips) {
        const int kind = info.strip->GetKind();
        if (kind == IConsoleStrip::kAuxContainer || kind == IConsoleStrip::kMainBus)
            info.strip->SetTrack(track);
    }
}

void CConsoleView::ResetOtherMeters(CStrip* strip)
{
    for (const SStripInfo& info : m_strips)
        if (info.visible && info.strip.get() != strip && info.strip->GetKind() != IConsoleStrip::kAuxContainer)
            info.strip->ClearPeakHold();
}

// Callers put the strip into m_strips or its container first and own it there; on false it is left
// unshown. The height is at least 1 because m_stripHeight is not known until BuildStrips has made
// the strips.
bool CConsoleView::CreateStripWindow(CStrip* strip, int x, int width)
{
    strip->setGeometry(x, 0, width, std::max(m_stripHeight, 1));
    if (!strip->CreateControls(true))
        return false;
    strip->show();
    return true;
}

// Tracks come first, then buses, which gives the left-to-right order. On false OnInitialUpdate
// leaves m_created unset, so StoreStateInSong will not write a half-built console to the song.
bool CConsoleView::BuildStrips()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CSeq* song = CView::GetDocument() ? CView::GetDocument()->GetSong() : nullptr;
    if (!song)
        return false;
    // Two levels a meter, room for the larger of the input and output meter counts.
    m_meterBuffer.assign(static_cast<size_t>(2 * std::max({Transport().GetInputMeterCount(),
                                                           Transport().GetOutputMeterCount(), 1})),
                         0.0f);
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        // Noted before MakeTrackStrip, which returns null for this track, so the loop goes on
        // without a strip for it.
        if (track->GetMixAutomationFlag())
            SetAutomationTrack(track->GetNumber());
        std::unique_ptr<CStrip> strip = MakeTrackStrip(track);
        if (!strip)
            continue;
        if (track->GetNumber() == CView::GetDocument()->GetCurrentTrack())
            m_currentStrip = static_cast<CTrackStrip*>(strip.get());
        m_strips.push_back(SStripInfo{std::move(strip), false, true});
    }
    BuildBusStrips();
    int height = 0;
    for (SStripInfo& info : m_strips) {
        if (!CreateStripWindow(info.strip.get(), 0, info.strip->GetStripWidth()))
            return false;
        // The container is left out because it fits itself to the height the other strips set.
        if (info.strip->GetKind() != IConsoleStrip::kAuxContainer)
            height = std::max(height, info.strip->GetStripRect().Height());
    }
    m_stripHeight = height;
    return true;
}

// Works in two passes: the tallest visible strip sets the common height, then visible strips are
// set side by side. Widths of 60, a hidden strip and 80 give x = 0 and 60 and a total of 140. It
// takes no lock of its own, so callers hold m_lock.
void CConsoleView::PlaceStrips()
{
    int x = 0;
    int tallest = 0;
    for (const SStripInfo& info : m_strips)
        if (info.visible && info.strip->GetKind() != IConsoleStrip::kAuxContainer)
            tallest = std::max(tallest, info.strip->GetStripRect().Height());
    // Only containers shown: the container's own height.
    if (tallest == 0 && m_auxContainer)
        tallest = m_auxContainer->GetPreferredHeight();
    if (tallest > 0)
        m_stripHeight = tallest;
    for (const SStripInfo& info : m_strips) {
        if (!info.visible)
            continue;
        CStrip* strip = info.strip.get();
        int w = strip->GetStripRect().Width();
        strip->setGeometry(x, 0, w, m_stripHeight);
        strip->MoveTo(x, 0, true);
        if (strip->GetKind() == IConsoleStrip::kAuxContainer) {
            // The container's columns fit the height; its width follows them.
            w = static_cast<CAuxStripContainer*>(strip)->GetExtent().width();
            strip->resize(w, m_stripHeight);
        }
        strip->update();
        x += w;
    }
    m_totalWidth = x;
    // Kept to at least one pixel each way, for a console with no visible strips.
    m_pane->resize(std::max(1, m_totalWidth), std::max(1, m_stripHeight));
}

void CConsoleView::SetStripShown(CStrip* strip, bool shown)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (SStripInfo& info : m_strips)
        if (info.strip.get() == strip) {
            info.visible = shown;
            // Clearing this makes the choice the user's own: a strip hidden here does not come
            // back when its kind is shown again.
            info.hiddenByKind = false;
            shown ? strip->ShowStrip() : strip->HideStrip();
        }
    Relayout();
}

void CConsoleView::Relayout()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    PlaceStrips();
    update();
}

// Needs a finished layout, as it reads m_totalWidth and m_stripHeight. A maximized frame keeps its
// size.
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

// Reading the state needs the built strips. The shown kinds follow it, because a stored record may
// make a strip of a hidden kind visible, and the frame is fitted last, from the sizes Relayout
// worked out.
void CConsoleView::OnInitialUpdate()
{
    if (BuildStrips()) {
        m_created = true;
        CConsoleEventObserver::Get().AddView(this, Transport().GetMidiInput());
        ReadStateFromSong();
        ApplyKindVisibility();
        ApplyMeterOptions();
        Relayout();
        FitFrameToStrips();
        if (m_toolBar)
            m_toolBar->UpdateButtons();
        // Opened while the song plays: the meters start a moment later.
        if (Transport().IsRunning() && !m_monitorActive.load()) {
            m_playing.store(true);
            // The song may stop or monitoring may begin within the second, so both are tested
            // again. With the view as the context object, Qt drops the call if the view is gone by
            // then.
            QTimer::singleShot(1000, this, [this] {
                if (Transport().IsRunning() && !m_monitorActive.load())
                    StartMeterTimer();
            });
        }
        // Once the frame has its place on the screen.
        if (IsConsoleTraced())
            QTimer::singleShot(500, this, [this] { TraceGeometry(); });
    }
}

// Brings one track's strip in line with the track: it removes the strip of a track turned
// automation, swaps one whose kind no longer fits the port, adds a missing one and leaves a
// fitting one alone. -1 does this for each track in turn, calling itself under the same lock,
// which is recursive for that.
void CConsoleView::RebuildTrackStrip(int number)
{
    // The timer pauses before the lock is taken: its tick takes the same lock.
    CMeterTimerPause pause(this);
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
        if (track->GetMixAutomationFlag()) {
            RemoveTrackStrip(number);
            return;
        }
        const int wanted = CTrack::IsMidiPort(track->GetPort()) ? IConsoleStrip::kMidiTrack : IConsoleStrip::kAudioTrack;
        if (wanted == existing->GetKind())
            return;
        // The strip of the other kind takes the old one's place, name and rectangle.
        for (SStripInfo& info : m_strips) {
            if (info.strip.get() != existing)
                continue;
            std::unique_ptr<CStrip> made = MakeTrackStrip(track);
            if (!made)
                return;
            // Moved over before the assignment below destroys the old strip; m_currentStrip would
            // otherwise point at freed memory.
            if (m_currentStrip == existing)
                m_currentStrip = static_cast<CTrackStrip*>(made.get());
            m_suspend.fetch_add(1);
            info.strip = std::move(made);
            m_suspend.fetch_sub(1);
            CreateStripWindow(info.strip.get(), existing == nullptr ? 0 : 0, info.strip->GetStripWidth());
            // CreateStripWindow shows the new window, so a strip that was hidden has to be hidden
            // again.
            if (!info.visible)
                info.strip->hide();
            PlaceStrips();
            return;
        }
        return;
    }
    std::unique_ptr<CStrip> strip = MakeTrackStrip(track);
    if (!strip)
        return;
    // Taken before the move, which leaves the unique_ptr empty.
    CStrip* made = strip.get();
    // The front is only a temporary place: SortStrips below moves the strip to its track number
    // and PlaceStrips replaces the starting width.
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
            // Cleared before the erase, which destroys the strip.
            if (m_currentStrip == it->strip.get())
                m_currentStrip = nullptr;
            m_strips.erase(it);
            break;
        }
    }
    // The automation track has no strip to find above, yet its going still has to detach the
    // container and main strips.
    if (number == GetAutomationTrack() && number >= 0) {
        SetAutomationTrack(-1);
        OnAutomationTrackChanged(-1);
    }
    if (m_created)
        Relayout();
    PlaceStrips();
}

void CConsoleView::SortStrips()
{
    // By track number, the other strips after the tracks in their order; no fixed table, so
    // numbers read from a file cannot index past one.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tracks get the key (0, number) and others (1, 0): track 3, track 1, aux, main becomes 1, 3,
    // aux, main. The equal keys of the others need a stable sort to keep their order.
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

// Renumbers strips after tracks were inserted or taken out: first 3 and count 1 turn 3 into 4 and
// leave 2 alone. Raising the tail together keeps the order, so only a negative count is followed
// by a sort.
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

// The table is indexed by the old track number and gives the new one; numbers outside 0 to 255 are
// not looked up. The order is not restored here, so OnUpdate calls SortStrips afterwards.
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
        // Hints for the automation track also concern the container and the main strips, which are
        // attached to it.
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
        // Two signed 16-bit halves: 0xFFFE0005 means first track 5 and count -2. The casts to
        // int16_t bring back the sign.
        int first = static_cast<int16_t>(arg & 0xFFFF);
        int count = static_cast<int16_t>((arg >> 16) & 0xFFFF);
        ShiftTrackStrips(first, count);
        return;
    }
    case hintTracksRemapped:
        // Here the argument is an address, so the table has to stay in place until the hint has
        // been handled.
        RemapTrackStrips(reinterpret_cast<const int16_t*>(arg));
        SortStrips();
        return;
    case hintCurrentTrack: {
        int now = static_cast<int16_t>((arg >> 16) & 0xFFFF);
        int before = static_cast<int16_t>(arg & 0xFFFF);
        // Both tracks are repainted, as one loses the outline and the other gains it.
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
        // A change of output turns monitoring off for the rebuild and on again afterwards.
        bool raised = false;
        // Raised only if monitoring was on, and the flag makes sure the count is lowered just once
        // for it.
        if (hint == hintTrackOutput && m_monitorActive.load()) {
            m_suspend.fetch_add(1);
            raised = true;
            SuspendInputMonitor();
        }
        size_t before = m_strips.size();
        RebuildTrackStrip(static_cast<int>(arg));
        ForwardHint(sender, hint, arg);
        // A swap of kind has already placed the strips and leaves the count alone, so only an
        // added or removed strip needs this.
        if (m_strips.size() != before)
            Relayout();
        if (hint == hintTrackOutput) {
            if (raised)
                m_suspend.fetch_sub(1);
            ResumeInputMonitor(true);
        }
        return;
    }
    default: ForwardHint(sender, hint, arg); return;
    }
}

// Gives one line for each strip, hidden ones too, with its place, size and name and then each
// listed control as id=value.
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

// Splits the dump into one trace line for each strip. The text goes through "%s", so a percent
// sign in a strip's name is not taken as a format.
void CConsoleView::TraceState() const
{
    if (!IsConsoleTraced())
        return;
    std::istringstream lines(DumpState());
    for (std::string line; std::getline(lines, line);)
        ConsoleTrace("console state %s", line.c_str());
}

// Rectangles are written as x, y, width and height, with the corner in screen coordinates. Hidden
// strips are left out, as their windows have no place on the screen.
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
    for (const SStripInfo& info : m_strips) {
        if (auto* midi = dynamic_cast<CMidiTrackStrip*>(info.strip.get()); midi && info.visible) {
            ConsoleTrace("console geometry track %d volume %s", midi->GetTrackNumber(),
                         rect(&midi->VolumeFader()).c_str());
            ConsoleTrace("console geometry track %d port %s", midi->GetTrackNumber(), rect(&midi->PortButton()).c_str());
        }
        // The effects bins, by the strip's kind and number (a track's, an output's).
        if (const CPatchPointCtrl* bin = info.strip->GetBin(); bin && info.visible && bin->isVisible())
            ConsoleTrace("console geometry bin %d %d %s", info.strip->GetKind(), info.strip->GetTrackNumber(),
                         rect(bin).c_str());
    }
    // Finds the button by the command id kept in the action's data; a toolbar that is no QToolBar
    // is passed over.
    if (auto* bar = m_toolBar ? qobject_cast<QToolBar*>(m_toolBar->GetWidget()) : nullptr)
        for (QAction* action : bar->actions())
            if (action->data().toInt() == ID_CONSOLE_RECORD_AUTOMATION)
                if (QWidget* button = bar->widgetForAction(action))
                    ConsoleTrace("console geometry record-automation %s", rect(button).c_str());
}

// Lists the checkable buttons only, as command id and 1 or 0, to show the toolbar's state along
// with the command given.
void CConsoleView::TraceToolBar(int command) const
{
    auto* bar = m_toolBar ? qobject_cast<QToolBar*>(m_toolBar->GetWidget()) : nullptr;
    if (!IsConsoleTraced() || !bar)
        return;
    std::string checks;
    for (QAction* action : bar->actions())
        if (action->isCheckable())
            checks += " " + std::to_string(action->data().toInt()) + "=" + (action->isChecked() ? "1" : "0");
    ConsoleTrace("console command %d toolbar%s", command, checks.c_str());
}
