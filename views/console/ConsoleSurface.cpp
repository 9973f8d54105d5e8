/*
 * Turns NRPN messages from a control surface into moves of console controls, key-binding commands
 * and jog steps, and sends control values back the other way. Input enters at OnSurfaceEvent,
 * which finds the driven console, asks ControlOf what the parameter stands for and passes the new
 * value to the control's owner. Output enters at SendFeedback, where ParameterOf tries candidate
 * parameters through that same ControlOf, so the two directions agree. Both rest on the CPeaveyMap
 * that CSurfaceLink installs and do nothing without one. The fader send times kept in that map let
 * the input side ignore a motor's echo.
 */
#include "views/console/ConsoleSurface.h"

#include "QRVUtil/ScheduleThread.h"
#include "console/ConsoleControl.h"
#include "console/ConsoleStrip.h"
#include "document/KeyBindings.h"
#include "document/TunemillDoc.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "views/base/SurfaceLink.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/console/ConsoleView.h"
#include "views/console/PeaveyMap.h"
#include "views/console/Strip.h"

#include <algorithm>
#include <cmath>
#include <QPointer>

namespace {

constexpr int kTrackRows[4] = {500, 1500, 2500, 3500};
constexpr int kButtonRow = 2;
constexpr int kMainButton = 4502;
constexpr int kJog = 7000;
// Relative rotaries and the jog wheel send 8192 plus signed steps.
constexpr int kCentre = 8192;

// An aux strip's control a main row names: value = base + n for bus n (1-based).
struct SAuxControl {
    int base;
    int controlId;
};
// Each entry covers 16 buses: 603 lies in 600 to 615, so it names bus 4, strip index 603 - 599 - 1
// = 3, and control 600.
constexpr SAuxControl kAuxControls[] = {{599, 600}, {699, 700}, {799, 800}, {899, 900}, {1099, 1100}};

bool IsFaderParameter(int parameter)
{
    return (parameter >= 3500 && parameter <= 3507) || parameter == 4503;
}

bool IsRotaryParameter(int parameter)
{
    return (parameter >= 500 && parameter <= 507) || (parameter >= 1500 && parameter <= 1507) || parameter == 4500 ||
           parameter == 4501;
}

// The strip and control id a main row's choice names: the main strip for the levels and Write
// Fader, an aux strip for the numbered aux controls.
CConsoleControl* MainRowControl(CConsoleView* console, int chosen, int mainBus)
{
    // Main buses are counted from 1 in the map and from 0 in the strips. Write Fader has no
    // control of its own and borrows 541.
    if (chosen == 541 || chosen == 542 || chosen == CSurfaceMapping::kWriteFader) {
        IConsoleStrip* strip = console->FindStrip(IConsoleStrip::kMainBus, mainBus - 1);
        return strip ? strip->GetControl(chosen == CSurfaceMapping::kWriteFader ? 541 : chosen) : nullptr;
    }
    for (const SAuxControl& a : kAuxControls)
        if (chosen > a.base && chosen <= a.base + 16) {
            IConsoleStrip* strip = console->FindStrip(IConsoleStrip::kAuxBus, chosen - a.base - 1);
            return strip ? strip->GetControl(a.controlId) : nullptr;
        }
    return nullptr;
}

// The bank's track strip k (0-7) and its kind (0 MIDI, 1 audio); null when the track has none.
IConsoleStrip* BankStrip(CConsoleView* console, const CPeaveyMap& map, int k)
{
    const int track = map.GetStoredTrackSelection() + k;
    if (IConsoleStrip* midi = console->FindStrip(IConsoleStrip::kMidiTrack, track))
        return midi;
    return console->FindStrip(IConsoleStrip::kAudioTrack, track);
}

// Has to run before the value goes to the owner, so that the segment is open when the change
// arrives. A control already recording keeps its segment.
void BeginSegmentIfRecording(CConsoleControl* control)
{
    IConsoleControlOwner* owner = control->GetOwner();
    CSeq* song = owner ? owner->GetSong() : nullptr;
    if (owner && owner->IsRecordingConsole() && !control->IsRecording())
        control->BeginRecordSegment(song, song ? song->GetNow() : 0, true, true);
}

// Jog steps in ticks by the jog resolution: coarse a measure, medium a beat, fine a sixteenth,
// frame one SMPTE frame, beat and measure by the meter at Now.
void Jog(CSeq* song, int steps, int resolution)
{
    if (!song || steps == 0 || SongTransport(song).IsRunning())
        return;
    const int now = song->GetNow();
    const CMeterKeyMap* meter = song->GetMeterKeyMap();
    const int beat = meter ? meter->TicksPerBeatAt(now) : song->GetTimebase();
    const int measure = meter ? meter->TicksPerMeasureAt(now) : 4 * song->GetTimebase();
    // With timebase 120 and no meter map, two steps back from 600 at beat resolution give 600 - 2
    // * 120 = 360. A resolution not listed here, or frames without a tempo map, leaves Now where
    // it is.
    int target = now;
    switch (resolution) {
    case 0:
    case 5: target = now + steps * measure; break;
    case 1:
    case 4: target = now + steps * beat; break;
    case 2: target = now + steps * std::max(1, song->GetTimebase() / 4); break;
    case 3:
        if (const CTempoMap* tempo = song->GetTempoMap())
            target = tempo->FramesToTicks(tempo->TicksToFrames(now) + steps);
        break;
    default: break;
    }
    song->SetNow(std::max(0, target));
}

void RunButtonCommand(const CPeaveyMap& map, int parameter, int value)
{
    const int code = map.GetButtonCommand(parameter, value);
    IViewHost* host = IViewHost::GetInstalled();
    CKeyBindings* bindings = host ? host->GetKeyBindings() : nullptr;
    // A press runs the command (value 1); the release (0) runs nothing more.
    if (code >= 0 && value == 1 && bindings)
        bindings->RunBinding(static_cast<BindingCode>(code));
}

} // namespace

namespace ConsoleSurface {

bool IsEnabled()
{
    return CPeaveyMap::GetSurface() != nullptr;
}

CConsoleView* DrivenConsole()
{
    IViewHost* host = IViewHost::GetInstalled();
    // There may be no host, or the active document may have no console; then the first model that
    // is a CConsoleView serves.
    if (CConsoleView* active = host ? CConsoleView::FromDocument(host->GetActiveDocument()) : nullptr)
        return active;
    for (CConsoleModel* model : CConsoleModel::AllConsoles())
        if (auto* view = dynamic_cast<CConsoleView*>(model))
            return view;
    return nullptr;
}

// The echo truncates, so the way back is close, not exact: 64 goes out as 8252 and returns as
// about 63.9995. Data below 500 clamp to 0, and 16383 (about 131) clamps to 127.
float ValueFromSurface(int data)
{
    const double v = (data - CSurfaceMapping::kEchoBase) / CSurfaceMapping::kEchoScale;
    return static_cast<float>(std::clamp(v, 0.0, 127.0));
}

// *chosen is set to -1 first, so a caller can read it after an early return. On the track rows the
// strip's kind picks the choice, so one parameter can drive different controls as the bank moves.
CConsoleControl* ControlOf(CConsoleView* console, int parameter, int* chosen)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    if (chosen)
        *chosen = -1;
    if (!map || !console)
        return nullptr;
    if (parameter >= 4500 && parameter <= 4503) {
        const int value = map->ControlForParameter(parameter, IConsoleStrip::kMainBus, nullptr);
        if (chosen)
            *chosen = value;
        return value < 0 ? nullptr : MainRowControl(console, value, map->GetMainBus());
    }
    for (int row = 0; row < 4; ++row) {
        const int k = parameter - kTrackRows[row];
        if (k < 0 || k > 7)
            continue;
        IConsoleStrip* strip = BankStrip(console, *map, k);
        if (!strip)
            return nullptr;
        const int value = map->ControlForParameter(parameter, strip->GetKind(), nullptr);
        if (chosen)
            *chosen = value;
        if (value < 0)
            return nullptr;
        // Write Fader acts on the strip's fader.
        return strip->GetControl(value == CSurfaceMapping::kWriteFader ? 541 : value);
    }
    return nullptr;
}

// Finds the parameter by trying ControlOf on each candidate, and only for a control of the console
// the surface drives. Rows are tried from 500 upward, so a control chosen in two rows answers on
// the lower one.
int ParameterOf(const CConsoleControl* control)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    const auto* strip = control ? dynamic_cast<const CStrip*>(control->GetOwner()) : nullptr;
    CConsoleView* console = strip ? strip->GetConsoleView() : nullptr;
    if (!map || !console || console != DrivenConsole())
        return -1;
    auto drives = [&](int parameter) {
        int chosen = -1;
        // Write Fader resolves to the strip's fader too. As the button row comes before the fader
        // row, without this test the fader's values would go to button 2500 + k instead of 3500 +
        // k.
        return ControlOf(console, parameter, &chosen) == control && chosen != CSurfaceMapping::kWriteFader;
    };
    const int kind = strip->GetKind();
    if (kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack) {
        // With the bank starting at 8, track 15 is k = 7 and track 16 lies outside.
        const int k = strip->GetIdentity() - map->GetStoredTrackSelection();
        if (k < 0 || k > 7)
            return -1;
        for (int base : kTrackRows)
            if (drives(base + k))
                return base + k;
        return -1;
    }
    for (int parameter = 4500; parameter <= 4503; ++parameter)
        if (drives(parameter))
            return parameter;
    return -1;
}

bool SendValue(int parameter, float value)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    const int port = map ? map->GetOutputPort() : -1;
    if (port < 0)
        return false;
    CEvent e;
    e.Init(CEvent::Nrpn | CSurfaceMapping::kSurfaceChannel, 0);
    e.SetParamNumber(parameter);
    const int data = static_cast<int>(value * CSurfaceMapping::kEchoScale + CSurfaceMapping::kEchoBase);
    e.SetParamValue(std::clamp(data, 0, 16383), 0);
    // Stamped before the send, so that a quick answer from the fader's motor already finds the
    // time in OnSurfaceEvent.
    if (IsFaderParameter(parameter))
        map->SetFaderSendTime(parameter, GetPreciseMsec());
    return HostTransport().SendEventNow(port, CSurfaceMapping::kSurfaceChannel, e, 0, 0);
}

// A record-armed control sends nothing from here, so its changes do not move the surface's fader.
void SendFeedback(CConsoleControl* control)
{
    if (!control || control->IsRecordArmed())
        return;
    const int parameter = ParameterOf(control);
    if (parameter >= 0)
        SendValue(parameter, control->GetValue());
}

// False means the message was not the surface's. A surface message that finds no console or no
// bound control still counts as taken.
bool OnSurfaceEvent(const CEvent& e)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    if (!map || e.GetType() != CEvent::Nrpn || e.GetChannel() != CSurfaceMapping::kSurfaceChannel)
        return false;
    const int parameter = e.GetParamNumber();
    const int data = e.GetParamValue();
    // Handled before the console is looked up, because key bindings work without one.
    if ((parameter >= 5000 && parameter <= 5004) || (parameter >= 6000 && parameter <= 6005)) {
        RunButtonCommand(*map, parameter, data);
        return true;
    }
    CConsoleView* console = DrivenConsole();
    if (!console)
        return true;
    if (parameter == kJog) {
        CTunemillDoc* doc = console->CView::GetDocument();
        Jog(doc ? doc->GetSong() : nullptr, data - kCentre, map->GetJogResolution());
        return true;
    }
    int chosen = -1;
    CConsoleControl* control = ControlOf(console, parameter, &chosen);
    if (!control)
        return true;
    const bool button = (parameter >= kTrackRows[kButtonRow] && parameter < kTrackRows[kButtonRow] + 8) ||
                        parameter == kMainButton;
    if (button) {
        // A press toggles; the release does nothing.
        if (data == 0)
            return true;
        if (chosen == CSurfaceMapping::kWriteFader) {
            control->SetRecordArmed(!control->IsRecordArmed());
            // The fader's next message is the user's, whatever we sent it last.
            map->SetFaderSendTime(parameter == kMainButton ? 4503 : 3500 + parameter - kTrackRows[kButtonRow], 0);
            SendValue(parameter, control->IsRecordArmed() ? 127.f : 0.f);
            return true;
        }
        float low = 0, high = 0;
        control->GetRange(&low, &high);
        // Anything above the low end counts as on: in a range of 0 to 127, 64 goes to 0 and the
        // next press to 127.
        const float value = control->GetValue() > low ? low : high;
        BeginSegmentIfRecording(control);
        control->NotifyOwner(value, false);
        // Reads the control again, so the light shows what the owner made of the value.
        SendValue(parameter, control->GetValue());
        return true;
    }
    if (IsFaderParameter(parameter)) {
        // The fader's own motor answering our last echo is not a move.
        int64_t sent = 0;
        if (map->GetFaderSendTime(parameter, &sent) && sent != 0 &&
            GetPreciseMsec() - sent < map->GetBounceWindow())
            return true;
        BeginSegmentIfRecording(control);
        control->NotifyOwner(ValueFromSurface(data), false);
        return true;
    }
    if (IsRotaryParameter(parameter)) {
        // Relative steps geared by the rotary resolution: coarse 4, medium 2, fine 1 per step.
        static constexpr float kGear[3] = {4, 2, 1};
        float low = 0, high = 0;
        control->GetRange(&low, &high);
        // At coarse, in a range of 0 to 127, 8195 is three steps of 4, so 50 becomes 62. The
        // resolution indexes kGear and has to be 0 to 2.
        const float step = kGear[map->GetRotaryResolution()] * (high - low) / 127.f;
        const float value = std::clamp(control->GetValue() + (data - kCentre) * step, low, high);
        BeginSegmentIfRecording(control);
        control->NotifyOwner(value, false);
        return true;
    }
    return true;
}

bool MoveBank(int command)
{
    CPeaveyMap* map = CPeaveyMap::GetSurface();
    if (!map)
        return false;
    // A move that would pass an end stops at it, so a step of 8 can come out shorter. The command
    // still counts as handled when nothing moves.
    const int first = map->GetStoredTrackSelection();
    switch (command) {
    case ID_SURFACE_BANK1_RIGHT: map->SetTrackSelection(std::min(first + 1, CSurfaceMapping::kFirstTrackMax)); break;
    case ID_SURFACE_BANK1_LEFT: map->SetTrackSelection(std::max(first - 1, CSurfaceMapping::kFirstTrackMin)); break;
    case ID_SURFACE_BANK8_RIGHT: map->SetTrackSelection(std::min(first + 8, CSurfaceMapping::kFirstTrackMax)); break;
    case ID_SURFACE_BANK8_LEFT: map->SetTrackSelection(std::max(first - 8, CSurfaceMapping::kFirstTrackMin)); break;
    case ID_SURFACE_MAINS_RIGHT:
        if (map->GetMainBus() < map->GetMainBusCount())
            map->SelectMainBus(map->GetMainBus() + 1);
        break;
    case ID_SURFACE_MAINS_LEFT:
        if (map->GetMainBus() > 1)
            map->SelectMainBus(map->GetMainBus() - 1);
        break;
    default: return false;
    }
    return true;
}

} // namespace ConsoleSurface

namespace {

// The application's way to the surface.
class CSurfaceLink final : public ISurfaceLink {
public:
    void CreateSurface(QWidget* parent, std::function<std::vector<SBindingEntry>()> targets) override
    {
        // Uninstalled before it is deleted, so GetSurface does not hand out a map that is gone.
        // With a null parent the method ends after this and only takes the surface down.
        CPeaveyMap::InstallSurface(nullptr);
        delete m_map.data();
        if (!parent)
            return;
        CPeaveyMap::SetBindingSource(std::move(targets));
        m_map = new CPeaveyMap(parent);
        CPeaveyMap::InstallSurface(m_map.data());
    }
    bool HasSurface() const override { return m_map != nullptr; }
    void ShowDialog() override
    {
        if (!m_map)
            return;
        m_map->ShowConfiguration(ConsoleSurface::DrivenConsole() == nullptr);
    }
    bool RunBankCommand(int id) override { return ConsoleSurface::MoveBank(id); }
    void RefreshPorts() override
    {
        if (m_map && m_map->IsInitialized())
            m_map->RefreshPorts(true);
        else if (m_map)
            m_map->RefreshPorts(false);
    }
    int MasterFaderKind() const override
    {
        if (!m_map)
            return 0;
        // These are the control ids that MainRowControl accepts for the main strip's levels; 0
        // stands for neither side.
        return m_map->IsMasterFaderLeft() ? 541 : m_map->IsMasterFaderRight() ? 542 : 0;
    }

private:
    // The dialog is its parent's child: the main window may take it first.
    QPointer<CPeaveyMap> m_map;
};

} // namespace

void InstallSurfaceLink()
{
    // Static, so that the address given to Install stays valid as long as the program runs.
    static CSurfaceLink link;
    ISurfaceLink::Install(&link);
}
