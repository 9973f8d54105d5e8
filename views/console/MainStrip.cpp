/*
 * Runs the console strip of one output bus: an effect bin, a meter or peak lamps, and one or two
 * volume faders. Moves by the user or a remote control end in SetVolume, which sends a controller
 * event, while ChaseAutomation goes the other way and only shows what the track holds. Meter
 * levels arrive through atomics and are picked up by a user-interface timer, so the metering
 * thread leaves the lamps alone. With m_oneMeter set, the right fader and right lamp are not
 * created, and each path to them has to check that flag. CreateControls must succeed before layout
 * and colour changes reach the controls.
 */
#include "views/console/MainStrip.h"

#include "audio/AudDocument.h"
#include "audio/AudGain.h"
#include "console/TrackMix.h"
#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/console/ConsoleView.h"
#include "views/console/StripSections.h"

#include <QGuiApplication>

#include <cmath>

namespace {

enum EMainStripString {
    kStrMainRightVolume = 17288, kStrMainLeftVolume = 17289, kStrLeftPeak = 17319, kStrRightPeak = 17320,
    kStrMainMeter = 17329, kStrRightMasterVolume = 17321,
};

constexpr int kMainFaderHeight = 180;
// Stands for "no level since the last tick"; it lies below real levels, so the first one to arrive
// replaces it.
constexpr float kNoLevel = -1.0e30f;

QString MainText(int id, int bus)
{
    return LoadUiString(id).replace("%d", QString::number(bus + 1));
}

} // namespace

CMainStrip::CMainStrip(CConsoleView* view, int bus, bool oneMeter) : CStrip(view, kMainBus), m_bus(bus), m_oneMeter(oneMeter)
{
    m_width = 60;
    // The timer is only connected here; ShowMeterWindows starts it.
    QObject::connect(&m_peakTimer, &QTimer::timeout, [this] { OnUiTimer(); });
}

void CMainStrip::OnUiTimer()
{
    // What the meter tick asked on its thread, done here: the meters cleared, the lamps fed.
    if (m_clearPending.exchange(false)) {
        // Queued levels are taken in before the reset, so that they do not light the meter again
        // after it.
        m_meter.ApplyQueuedLevels();
        m_meter.ResetPeaks(false);
        // Levels collected before the stop are dropped as well; otherwise the next tick would
        // light the lamps again.
        m_pendingLeft.store(kNoLevel);
        m_pendingRight.store(kNoLevel);
        m_leftPeak.SetState(0);
        m_rightPeak.SetState(0);
        return;
    }
    if (m_peaksShown.load())
        ApplyPendingPeaks();
}

CMainStrip::~CMainStrip()
{
    // Whatever master insert is held is given back, whether or not the song still has masters.
    m_masterInsert = nullptr;
}

int CMainStrip::GetFaderWidth() const
{
    // Screens under 700 pixels high get the wider fader, 40 instead of 36. Without a view the
    // height counts as 768, which gives 36.
    const int screen = m_view ? m_view->GetScreenHeight() : 768;
    return screen < 700 ? 40 : 36;
}

bool CMainStrip::HasMasterEffects() const
{
    // GetSong is not const, hence the cast; nothing is changed here.
    CSeq* song = const_cast<CMainStrip*>(this)->GetSong();
    return song && song->GetFxMasterCount() > 0;
}

void CMainStrip::AttachMasterEffects(int bus)
{
    // The bus number is taken over even when an insert is already held, but that insert is then
    // kept and not looked up again.
    m_bus = bus;
    if (m_masterInsert)
        return;
    CSeq* song = GetSong();
    void* insert = nullptr;
    if (HasMasterEffects() && song && song->GetFxMaster(bus, &insert, nullptr) && insert)
        m_masterInsert = insert;
}

void CMainStrip::SetVolumeMarkings(CConsoleFader& fader)
{
    struct Mark {
        const char* label;
        double figure;
        unsigned flags;
    };
    // With flags 0 the figure is in decibels and is converted to a fader position; otherwise it is
    // the position itself. The figure, not the label, decides the place: "6" in the shorter table
    // is put at 6.4 dB, and "10" at position 127.
    static const Mark k13[] = {{"-72", -72, 0}, {"-60", -60, 0}, {"-48", -48, 0}, {"-36", -36, 0},
                               {"-24", -24, 0}, {"-18", -18, 0}, {"-12", -12, 0}, {"-6", -6, 0},
                               {"0", 0, 0},     {"6", 6, 0},     {"12", 12, 0},   {"18", 18, 0}};
    static const Mark k9[] = {{"-36", -36, 0}, {"-24", 25, 2}, {"-18", -18, 0}, {"-12", -12, 0},
                              {"-6", -6, 0},   {"0", 0, 0},    {"6", 6.4, 0},   {"10", 127, 2}};
    // A top gain of 8 is about 18 dB (20 * log10(8) = 18.06), so only then does the fader reach
    // the "18" mark of the longer table.
    const bool thirteen = AudMidiVelToGain(127) == 8.0;
    const Mark* marks = thirteen ? k13 : k9;
    const int count = thirteen ? 13 : 9;
    fader.SetTitle("dB");
    // The count includes mark 0, which is set apart from the table at position 0. The tables
    // therefore hold one entry fewer, 12 and 8, and mark i comes from entry i - 1.
    fader.SetMarkingCount(count);
    fader.SetMarking(0, QString("-") + QChar(0xA5), 0, 1);
    for (int i = 1; i < count; ++i) {
        const Mark& m = marks[i - 1];
        // For 0 dB the gain is 10^0 = 1, for -6 dB about 0.5; AudGainToMidiVel then turns the gain
        // into the fader's 0-127 scale.
        const float at = m.flags == 0 ? static_cast<float>(AudGainToMidiVel(std::pow(10.0, m.figure / 20.0)))
                                      : static_cast<float>(static_cast<int>(m.figure));
        fader.SetMarking(i, m.label, at, m.flags);
    }
}

bool CMainStrip::CreateControls(bool withName)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int w = GetFaderWidth();
    // The base class goes first: its layout cursor tells where the controls of this strip begin.
    if (!CStrip::CreateControls(withName))
        return false;
    CRect cursor = m_layoutCursor;
    cursor.top = cursor.bottom;
    // The bin of the output's effects.
    CSeq* binSong = GetSong();
    CAudDocument* audio = binSong ? binSong->GetAudDocument() : nullptr;
    // The chain is null when there is no song or no audio document; the bin section is created all
    // the same, and later layout relies on it.
    m_binSection = std::make_unique<CPatchSection>(CreateBin(audio ? CAudFxChains::GetMasterChain(*audio, m_bus) : nullptr, 2), 60, -1);
    m_binSection->MoveTo(cursor.left, cursor.top);
    m_binSection->Show();
    cursor.top += m_binSection->GetRect().Height();

    // If a control cannot be created, its setup is skipped and the strip carries on with the
    // others.
    if (m_meter.Create(this, CRect(cursor.left, cursor.top, cursor.left + (m_oneMeter ? w : 2 * w), cursor.top + 130),
                       idMeter)) {
        MapControl(&m_meter, idMeter);
        SetControlTip(&m_meter, LoadUiString(kStrMainMeter));
        m_meter.SetColor(m_color);
        m_meter.SetHorizontal(false);
        m_meter.SetFloor(-24);
        m_meter.SetCeiling(0);
        m_meter.SetScaleBetween(!m_oneMeter);
        m_meter.SetShowScale(true);
        m_meter.SetTickStep(3);
        m_meter.SetRange(24);
        m_meter.SetStereo(!m_oneMeter);
        m_meter.SetClipThreshold(1);
        m_meter.SetPeakHold(true);
        m_meter.SetClipIndicator(true);
        m_meter.show();
    }
    for (CPeakIndicator* peak : {&m_leftPeak, &m_rightPeak}) {
        const bool right = peak == &m_rightPeak;
        if (right && m_oneMeter)
            continue;
        if (!peak->Create(this, CRect(0, 0, 12, 24), right ? idPeakRight : idPeakLeft))
            continue;
        // Lamps start hidden at a provisional place; ShowMeterWindows decides on showing them, and
        // the layout methods move them above the faders.
        peak->hide();
        MapControl(peak, right ? idPeakRight : idPeakLeft);
        SetControlTip(peak, LoadUiString(right ? kStrRightPeak : kStrLeftPeak));
        peak->Setup(0, 0x020000FF, 0x0200FF00, 1, face);
    }
    for (CConsoleFader* fader : {&m_left, &m_right}) {
        const bool right = fader == &m_right;
        if (right && m_oneMeter)
            continue;
        const int id = right ? idVolumeRight : idVolume;
        const int x = cursor.left + (right ? w : 0);
        if (!fader->Create(this, CRect(x, cursor.top, x + w, cursor.top + kMainFaderHeight), id))
            continue;
        MapControl(fader, id);
        SetControlTip(fader, right ? LoadUiString(kStrRightMasterVolume) : MainText(kStrMainLeftVolume, m_bus));
        fader->SetName(MainText(right ? kStrMainRightVolume : kStrMainLeftVolume, m_bus).toStdString());
        fader->SetRange(0, 127);
        // The qualified call runs the CMFC_Fader version directly, past any override in
        // CConsoleFader.
        fader->CMFC_Fader::SetColor(face);
        fader->SetDefaultValue(103);
        SetFullRange(fader);
        SetVolumeMarkings(*fader);
        fader->SetOwner(this);
        fader->SetId(id);
        // Both faders use the same controller and differ only in the channel, which is how left
        // and right are told apart in events.
        fader->SetIdentity(m_trackNumber, Controller(), Channel(right));
        fader->show();
    }
    m_firstFocus = &m_left;
    m_lastFocus = m_oneMeter ? static_cast<QWidget*>(&m_left) : &m_right;
    // With faders 36 wide the strip is 78 wide for two and 42 for one. The height leaves 130 for
    // the meter, 24 for the lamps, the fader height and a margin of 3.
    m_rect = CRect(m_rect.left, m_rect.top, m_rect.left + (m_oneMeter ? w : 2 * w) + 6,
                   cursor.top + 130 + 24 + kMainFaderHeight + 3);
    m_width = m_rect.Width();
    AttachMasterEffects(m_bus);
    CSeq* song = GetSong();
    const int32_t now = song ? song->GetNow() : 0;
    // The forced chase gives the faders their first values, from the track or from the defaults,
    // so it has to come after their creation.
    m_chase.SetLastTime(now);
    ChaseAutomation(now, true);
    ShowMeterWindows();
    return true;
}

void CMainStrip::SetTrack(int trackNumber)
{
    m_trackNumber = trackNumber;
    m_track = nullptr;
    CStrip::SetTrack(trackNumber);
    m_left.SetIdentity(trackNumber, Controller(), Channel(false));
    m_right.SetIdentity(trackNumber, Controller(), Channel(true));
    // Not ResetChase, which attaches the track again through this.
    CSeq* song = GetSong();
    // A negative track number means no track, and the chase is then reset with null.
    m_chase.Reset(song && trackNumber >= 0 ? song->GetTrack(trackNumber) : nullptr);
}

void CMainStrip::SetVolume(bool right, float value, int flags, CConsoleControl* control, bool changed)
{
    CConsoleFader& fader = right ? m_right : m_left;
    // kApply sends the value and marks the document as modified, kShow moves the fader. Chasing
    // passes kShow alone, so playback neither sends its own events again nor modifies the
    // document.
    if (flags & kApply) {
        CEvent e;
        e.InitWithData(CEvent::Control, Controller(), ConsoleEventValue(value));
        e.SetChannel(Channel(right));
        Transport().SendEventNow(-1, Channel(right), e, 0, 0);
        MarkDocumentModified();
    }
    if (flags & kShow)
        fader.SetValue(value, 0);
    // Callers pass changed as false when the fader already stood at the value, which spares the
    // surface a needless update.
    if (control && changed)
        SendSurfaceFeedback(control);
    SetControlTip(&fader, MainText(right ? kStrMainRightVolume : kStrMainLeftVolume, m_bus) + " = " +
                              CConsoleView::FormatGain(CConsoleView::ValueToGain(&fader, value)));
}

void CMainStrip::SetLeftVolume(float value, int flags, CConsoleControl* control, bool changed)
{
    SetVolume(false, value, flags, control, changed);
}

void CMainStrip::SetRightVolume(float value, int flags, CConsoleControl* control, bool changed)
{
    // Without a right fader the call is ignored.
    if (!m_oneMeter)
        SetVolume(true, value, flags, control, changed);
}

// ---- meters ----

void CMainStrip::ShowMeterWindows()
{
    // Meter and lamps exclude each other; with playback meters off, both are hidden.
    const bool peaks = m_playbackMeters && m_peaksOnly;
    m_meter.setVisible(m_playbackMeters && !m_peaksOnly);
    m_leftPeak.setVisible(peaks);
    if (!m_oneMeter)
        m_rightPeak.setVisible(peaks);
    // Copies of the visibility for SetMeterLevels, which reads these instead of asking the widgets
    // from another thread.
    m_meterShown.store(m_playbackMeters && !m_peaksOnly);
    m_peaksShown.store(peaks);
    // Ticks every 40 ms, 25 times a second. It is started even with the meters hidden, because it
    // also carries out the clearing that StopMeters asks for.
    if (!m_peakTimer.isActive())
        m_peakTimer.start(40);
}

void CMainStrip::SetPlaybackMeters(bool on)
{
    CStrip::SetPlaybackMeters(on);
    ShowMeterWindows();
}

void CMainStrip::SetPeaksOnly(bool on)
{
    CStrip::SetPeaksOnly(on);
    // While playback meters are off nothing needs to change; the new mode shows when
    // SetPlaybackMeters turns them on.
    if (m_playbackMeters)
        ShowMeterWindows();
}

void CMainStrip::ClearPeakHold()
{
    m_meter.ResetPeaks(true);
}

void CMainStrip::StartMeters()
{
    m_meter.ResetPeaks(true);
}

void CMainStrip::StopMeters()
{
    // Called on the schedule thread too: the user-interface timer clears the windows.
    m_clearPending.store(true);
}

void CMainStrip::SetMeterLevels(float left, float right)
{
    if (m_meterShown.load(std::memory_order_relaxed)) {
        m_meter.SetLevels(left, right);
    } else if (m_peaksShown.load(std::memory_order_relaxed)) {
        // Keeps the loudest level since the last tick: -12, -3 and -8 leave -3. A failed exchange
        // reloads "was", so the loop needs no body and ends once the slot holds a level at least
        // as high.
        auto keepMax = [](std::atomic<float>& slot, float v) {
            float was = slot.load(std::memory_order_relaxed);
            while (v > was && !slot.compare_exchange_weak(was, v, std::memory_order_relaxed)) {
            }
        };
        keepMax(m_pendingLeft, left);
        if (!m_oneMeter)
            keepMax(m_pendingRight, right);
    }
}

void CMainStrip::ApplyPendingPeaks()
{
    // Reading and emptying the slot is one atomic step, so a level arriving in between is not
    // lost.
    m_leftPeak.Update(m_pendingLeft.exchange(kNoLevel));
    if (!m_oneMeter)
        m_rightPeak.Update(m_pendingRight.exchange(kNoLevel));
}

// ---- layout ----

void CMainStrip::MoveTo(int x, int y, bool relayout)
{
    CStrip::MoveTo(x, y, relayout);
    // Before CreateControls has finished there is no bin section or control to move.
    if (!m_created)
        return;
    const int w = GetFaderWidth();
    const int left = m_layoutCursor.left;
    m_binSection->MoveTo(left, m_layoutCursor.bottom);
    m_meter.move(m_meter.x(), m_layoutCursor.bottom + m_binSection->GetRect().Height());
    // Faders are placed from the bottom edge, with a margin of 3, while bin and meter are placed
    // from the top. A taller bin therefore takes its room from the meter.
    const int faderTop = height() - kMainFaderHeight - 3;
    m_left.move(left, faderTop);
    m_right.move(left + w, faderTop);
    // Centres the 12 pixel lamp over its fader: with w = 36 it starts 12 pixels in, 20 above the
    // fader's top.
    m_leftPeak.move(left + w / 2 - 6, faderTop - 20);
    m_rightPeak.move(left + w + w / 2 - 6, faderTop - 20);
    if (relayout)
        FitNameWidth();
}

void CMainStrip::FitNameWidth()
{
    CStrip::FitNameWidth();
    if (!m_created)
        return;
    const int w = GetFaderWidth();
    const int stripWidth = m_rect.Width();
    m_binSection->SetWidth(stripWidth - 6);
    const int meterWidth = m_oneMeter ? 30 : 60;
    const int top = m_meter.y();
    const int faderTop = height() - kMainFaderHeight - 3;
    // The meter is centred and fills the room down to 22 pixels above the faders, which keeps the
    // lamps' row free. In a strip 78 wide a stereo meter starts at 39 - 30 = 9. The height never
    // falls below 1, even if the bin uses up the space.
    m_meter.setGeometry(stripWidth / 2 - meterWidth / 2, top, meterWidth, std::max(1, faderTop - top - 22));
    m_leftPeak.move(m_left.x() + w / 2 - 6, faderTop - 20);
    m_rightPeak.move(m_right.x() + w / 2 - 6, faderTop - 20);
}

void CMainStrip::SetColor(COLORREF color)
{
    CStrip::SetColor(color);
    if (m_created) {
        m_left.CMFC_Fader::SetColor(color);
        m_right.CMFC_Fader::SetColor(color);
        m_meter.SetColor(color);
    }
    update();
}

bool CMainStrip::ShowSection(int section, int mode)
{
    return ShowBinSection(m_binSection.get(), section, mode, false);
}

CConsoleControl* CMainStrip::GetControl(int id)
{
    if (id == idVolume)
        return &m_left;
    if (id == idVolumeRight && !m_oneMeter)
        return &m_right;
    return nullptr;
}

bool CMainStrip::FocusNext(int controlId)
{
    // Focus goes from the left fader to the right one and then to the next strip. False is
    // returned after the view has been asked to move on.
    if (controlId == idVolume && !m_oneMeter) {
        m_right.setFocus();
        return true;
    }
    if (controlId == idName)
        return true;
    if (m_view)
        m_view->FocusNextStrip(this);
    return false;
}

bool CMainStrip::FocusPrev(int controlId)
{
    if (controlId == idVolumeRight) {
        m_left.setFocus();
        return true;
    }
    // Without a bin the focus stays on the left fader.
    return true;
}

void CMainStrip::Apply(CConsoleFader& fader, bool right, bool fromUser)
{
    const float value = fader.GetValue();
    if (fromUser) {
        // With Ctrl held, OnValueChanged is bypassed: this fader's record point is added here if
        // the console is recording, and NotifyControlGroup is called directly.
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
            CSeq* song = GetSong();
            if (IsRecordingConsole())
                fader.AddRecordPoint(song ? song->GetNow() : 0, value);
            NotifyControlGroup(&fader);
        } else {
            fader.OnValueChanged(value);
        }
    }
    // Without kShow, because the value was read from the fader and it already stands there.
    SetVolume(right, value, kApply, &fader, true);
    if (m_view)
        m_view->ShowControlGain(&fader);
}

bool CMainStrip::OnCommand(int /*id*/, int code, QWidget* ctrl)
{
    // The id comes from the control map and not from the parameter, so the control must have been
    // entered with MapControl.
    const int id = static_cast<int>(LookupControlId(ctrl));
    // The bin gets the first chance, before the strip's own controls are looked at.
    if (OnBinNotify(ctrl, code))
        return true;
    if (id == idVolume || (id == idVolumeRight && !m_oneMeter)) {
        const bool right = id == idVolumeRight;
        CConsoleFader& fader = right ? m_right : m_left;
        // The value is sent only when OnContinuousNotify returns true; the notification counts as
        // handled either way.
        if (OnContinuousNotify(code, &fader, id, true))
            SetVolume(right, fader.GetValue(), kApply, &fader, true);
        return true;
    }
    if (id == idMeter) {
        if (code == CMeterCtrl::kPressed && m_view)
            m_view->ResetOtherMeters(this);
        return true;
    }
    return false;
}

void CMainStrip::OnRemoteValue(CConsoleControl* control, float value, bool notify)
{
    // A remote value has not moved the fader yet, so it is both applied and shown. OnValueChanged
    // follows once the fader has the new value.
    if (control->GetId() == idVolume)
        SetLeftVolume(value, kApply | kShow, control, notify);
    else if (control->GetId() == idVolumeRight && !m_oneMeter)
        SetRightVolume(value, kApply | kShow, control, notify);
    else
        return;
    control->OnValueChanged(value);
}

void CMainStrip::ChaseAutomation(int32_t time, bool force)
{
    const CTrackChase::SWanted wanted[2] = {{Controller(), Channel(false)}, {Controller(), Channel(true)}};
    const int count = m_oneMeter ? 1 : 2;
    // -1 means that no value was found for that side, and such a fader is left where it is.
    int v[2] = {-1, -1};
    // The walk comes before the m_followAutomation test, so the chase is called even while the
    // strip does not follow. A strip without a track counts as walked.
    const bool walked = m_trackNumber >= 0 ? m_chase.ChaseEach(time, force, !Transport().IsRunning(), wanted, v, count) : true;
    if (!m_followAutomation || (!walked && !force))
        return;
    if (force) {
        // The fallback values equal the faders' default of 103.
        static const int kDefaults[2] = {103, 103};
        FillChaseFallback(v, wanted, count, kDefaults);
    }
    // A fader that is being recorded is left to the user's hand and not pulled back to the old
    // automation.
    if (v[0] != -1 && !m_left.IsRecording())
        SetLeftVolume(static_cast<float>(v[0]), kShow, &m_left, m_left.GetValue() != static_cast<float>(v[0]));
    if (count == 2 && v[1] != -1 && !m_right.IsRecording())
        SetRightVolume(static_cast<float>(v[1]), kShow, &m_right, m_right.GetValue() != static_cast<float>(v[1]));
}

void CMainStrip::TakeSnapshot(CDuperSwapper* swapper, CSelection* /*selection*/, int time, CSet<CStream*>* copies)
{
    const SControllerAt at[2] = {{Controller(), Channel(false)}, {Controller(), Channel(true)}};
    // Only the controllers of existing faders are passed on; a null target means there is nothing
    // to write.
    CStream* target = BusSnapshotTarget(swapper, copies, m_trackNumber, time, at, m_oneMeter ? 1 : 2);
    if (!target)
        return;
    m_left.WriteValueAt(time, target);
    if (!m_oneMeter)
        m_right.WriteValueAt(time, target);
}

void CMainStrip::ListRecordableControls(std::vector<CConsoleControl*>& out)
{
    out.push_back(&m_left);
    if (!m_oneMeter)
        out.push_back(&m_right);
}

void CMainStrip::ListControls(std::vector<CConsoleControl*>& out)
{
    ListRecordableControls(out);
}

int CMainStrip::GetNameHeight()
{
    // Also updates the bottom of m_rect, so the call is more than a query. The bin section may not
    // exist yet and then counts as 0.
    int h = CStrip::GetNameHeight() + (m_binSection ? m_binSection->GetRect().Height() : 0);
    m_rect.bottom = m_rect.top + h;
    return h;
}

void CMainStrip::OnPlayStart()
{
    m_chase.Restart();
}

void CMainStrip::OnPlayStop() {}

void CMainStrip::OnUpdate(CView* /*sender*/, int hint, intptr_t arg)
{
    OnCommonHint(hint, arg);
}

void CMainStrip::ApplyUserMove(CConsoleControl* /*control*/, int id)
{
    // Any id other than idVolumeRight is treated as the left fader.
    const bool right = id == idVolumeRight;
    Apply(right ? m_right : m_left, right, true);
}

void CMainStrip::ShowValueOfControl(CConsoleControl* control, int /*id*/)
{
    if (m_view)
        m_view->ShowControlGain(control);
}
