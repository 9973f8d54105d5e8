/*
 * Builds and runs the console strip of one audio track, from the name and effects bin through the
 * aux sends to the fader, meter and menus. A value reaches a setter from the user (OnCommand),
 * from a remote change (OnRemoteValue) or from the song's automation (ChaseAutomation), and the
 * flags say what happens: kApply changes the track or what it plays, kShow moves the control.
 * Automation passes kShow alone, so following the song does not edit it. Meter levels arrive
 * through atomics that ShowMeterWindows keeps in step with the visible windows. CreateControls
 * must run before the strip is laid out, since the sections are made there.
 */
#include "views/console/AudioTrackStrip.h"

#include "audio/AudDocument.h"
#include "audio/AudFxLoop.h"
#include "audio/AudGain.h"
#include "console/ConsoleTrace.h"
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
#include "platform/ui/Controls.h"
#include "ui/ButtonPainting.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/console/ConsoleView.h"
#include "views/console/StripSections.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

enum EAudioStripString {
    kStrAuxSendLevel = 17277, kStrTrackAuxSend = 17330, kStrAuxSendEnable = 17332, kStrTrackAuxEnable = 17333,
    kStrOutputTo = 17304, kStrChannelMeter = 17335,
};

constexpr int kMeterWidth = 16;

// -1: not read yet; 0 or 1: the flag, which once cleared stays clear.
int g_tileAuxSends = -1;

// Fills up to two %d placeholders in order. The second search runs after the first replacement, so
// it finds the next placeholder: with a = 3 and b = 2 the first becomes 3 and the second 2. A text
// with one placeholder ignores b.
QString AudioStripText(int id, int a, int b = 0)
{
    QString text = LoadUiString(id);
    int at = text.indexOf("%d");
    if (at >= 0)
        text.replace(at, 2, QString::number(a));
    at = text.indexOf("%d");
    if (at >= 0)
        text.replace(at, 2, QString::number(b));
    return text;
}

} // namespace

CAudioTrackStrip::CAuxSendCluster::CAuxSendCluster()
{
    // While the flag is 1 each new cluster reads the setting again, so a change to 0 is picked up
    // by the next cluster made; from then on the setting is not read until ResetTileFlag. Any
    // value but 0 counts as 1.
    if (g_tileAuxSends == -1 || g_tileAuxSends == 1) {
        IViewHost* host = IViewHost::GetInstalled();
        int tile = host ? host->GetIniInt("TileConsoleAuxSends", 1, "Console View") : 1;
        g_tileAuxSends = tile == 0 ? 0 : 1;
    }
}

// Layout and creation both divide the send index by this number, so they must see the same flag.
// An unread flag (-1) gives 4, like a set one.
int CAudioTrackStrip::GetSendsPerColumn()
{
    return g_tileAuxSends == 0 ? 16 : 4;
}

void CAudioTrackStrip::ResetTileFlag()
{
    g_tileAuxSends = -1;
}

CAudioTrackStrip::CAudioTrackStrip(CConsoleView* view, int trackNumber) : CTrackStrip(view, kAudioTrack, trackNumber)
{
    const CSeq* song = GetSong();
    // The number of sends is fixed here, when the strip is made. Without a song the default count
    // is used, and the clamp keeps the ids idSendLevel + n and idSendEnable + n within kMaxSends.
    const int count = std::clamp(song ? song->GetFxLoopCount() : static_cast<int>(CAudFxLoop::DefaultCount), 0,
                                 static_cast<int>(kMaxSends));
    for (int n = 0; n < count; ++n)
        m_sends.push_back(std::make_unique<CAuxSendCluster>());
    m_width = 60;
    // The timer is a member, so this connection ends with the strip and the captured pointer
    // cannot outlive it. ShowMeterWindows starts and stops the timer.
    QObject::connect(&m_peakTimer, &QTimer::timeout, [this] { ApplyPendingPeak(); });
}

CAudioTrackStrip::~CAudioTrackStrip()
{
    // A strip that goes while armed gives its share of the monitoring back.
    if (m_armed && m_view)
        m_view->ReleaseInputMonitor();
}

// A missing track and a negative channel both become channel 0, so callers can use the result as a
// channel without a check.
int CAudioTrackStrip::TrackChannel() const
{
    CTrack* track = GetTrack();
    return track && track->GetChannel() >= 0 ? track->GetChannel() : 0;
}

int CAudioTrackStrip::GetRecordInputCount() const
{
    return Transport().GetAudioInputCount();
}

// Places the parts from top to bottom by moving cursor down after each one, then works out the
// strip's size from the finished sections. Values are put in last, from the track and the chase,
// with kShow so that creating a strip changes nothing in the song. False means the name or bin
// could not be made, and the rest is then not created.
bool CAudioTrackStrip::CreateControls(bool withName)
{
    const int h = (m_view ? m_view->GetLineHeight() : 13) + 2;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The effects bin of the track's insert.
    CRect cursor;
    if (!CreateNameAndBin(withName, TrackChain(m_trackNumber), cursor))
        return false;

    SetTrack(m_trackNumber);
    ResetChase();
    CTrack* track = GetTrack();
    CSeq* song = GetSong();
    const int channel = TrackChannel();
    const int perColumn = GetSendsPerColumn();
    // The first section is in row 0, where this starting height is multiplied by zero. Later rows
    // use the measured height of the section made before them.
    int sectionHeight = 34;
    for (int n = 0; n < GetSendCount(); ++n) {
        CAuxSendCluster& c = *m_sends[static_cast<size_t>(n)];
        // Null without a song, an audio document or such a loop; the send then keeps its enable
        // button.
        const CAudFxLoop* loop = song && song->GetAudDocument() ? song->GetAudDocument()->GetFxLoop(n) : nullptr;
        if (loop && (loop->GetFlags() & CAudFxLoop::AlwaysOn))
            c.hasEnable = false;
        const int id = idSendLevel + n;
        if (c.knob.Create(this, CRect(cursor.left, cursor.top, cursor.left + 30, cursor.top + 30), id)) {
            c.knob.Init(0, 127, 0, 0, 0, 127, 10, 0, 0, 0, 0, face, m_color);
            c.knob.UpdatePointer();
            MapControl(&c.knob, id);
            SetControlTip(&c.knob, AudioStripText(kStrAuxSendLevel, n + 1));
            c.knob.SetName(AudioStripText(kStrTrackAuxSend, m_trackNumber + 1, n + 1).toStdString());
            c.knob.SetOwner(this);
            c.knob.SetId(id);
            SetFullRange(&c.knob);
            // A send is recorded as controller 91 with the send's index in place of the channel.
            // SetAuxSendLevel, ChaseAutomation and TakeSnapshot use the same pair, so they must
            // change together.
            c.knob.SetIdentity(m_trackNumber, 91, n);
        }
        if (c.hasEnable) {
            const int bid = idSendEnable + n;
            if (c.enable.Create("S", static_cast<unsigned>(BS_AUTOCHECKBOX) | WS_BORDER, CRect(0, 0, 16, 16), this, bid)) {
                c.enable.SetFont(m_font, false);
                MapControl(&c.enable, bid);
                SetControlTip(&c.enable, AudioStripText(kStrAuxSendEnable, n + 1));
                c.enable.SetName(AudioStripText(kStrTrackAuxEnable, m_trackNumber + 1, n + 1).toStdString());
                c.enable.SetOwner(this);
                c.enable.SetId(bid);
                c.enable.SetRange(0, 1);
                c.enable.SetIdentity(m_trackNumber, -1, channel);
                if (m_view)
                    c.enable.SetBackground(m_view->GetStripBackground(0, &c.enable),
                                           m_view->GetStripBackground(8, &c.enable));
                SetAuxSendEnable(track && track->GetUseAuxBus(n) ? 1 : 0, n, kShow);
            }
        }
        c.section = std::make_unique<CTrackAuxSection>(&c.knob, c.hasEnable ? &c.enable : nullptr, m_buttonSize);
        // Sends fill a column before starting the next. With 4 per column, send index 5 goes to
        // column 1 (5 / 4) and row 1 (5 % 4).
        c.section->MoveTo(cursor.left + (n / perColumn) * (m_buttonSize + 36), cursor.top + (n % perColumn) * sectionHeight);
        c.section->Show();
        sectionHeight = std::max(1, c.section->GetRect().Height());
    }
    // The tallest column counts, not the number of sends: 6 sends at 4 per column take 4 rows plus
    // the gap of 4. Without sends nothing is added.
    cursor.top += sectionHeight * std::min(GetSendCount(), perColumn) + (GetSendCount() > 0 ? 4 : 0);

    CreateTrackButtons(cursor, channel);
    CreatePanSlider(cursor, channel);
    if (CreateVolumeFader(channel))
        BuildVolumeScale(m_volume);
    // The record meter of the armed input beside the fader; a peak light with peaks only.
    if (m_meter.Create(this, CRect(0, 0, kMeterWidth, 180), idMeter)) {
        m_meter.SetStereo(false);
        m_meter.SetShowScale(false);
        m_meter.SetClipIndicator(true);
        m_meter.SetRange(60);
        m_meter.SetTickStep(6);
        // The meter and the peak light start hidden; ShowMeterWindows decides later which of them
        // is seen.
        m_meter.hide();
        MapControl(&m_meter, idMeter);
        SetControlTip(&m_meter, LoadUiString(kStrChannelMeter));
    }
    if (m_peak.Create(this, CRect(0, 0, 12, 12), idPeak)) {
        m_peak.Setup(0, 0x020000FF, 0x0200FF00, 1, face);
        m_peak.hide();
        MapControl(&m_peak, idPeak);
    }
    int screenHeight = m_view ? m_view->GetScreenHeight() : 768;
    m_mainSection = std::make_unique<CTrackMainSection>(&m_volume, &m_meter, &m_peak, screenHeight);
    m_mainSection->MoveTo(cursor.left, cursor.top);
    m_mainSection->ShowAll(false);
    cursor.top += m_mainSection->GetRect().Height() + 4;

    if (m_output.Create(QString(), 0, CRect(cursor.left, cursor.top, cursor.left + 60, cursor.top + h), this, idOutput)) {
        m_output.SetFont(m_font, false);
        m_output.SetToolTipPrefix(LoadUiString(kStrOutputTo));
        MapControl(&m_output, idOutput);
        const IPlayTransport& transport = Transport();
        const int outputs = transport.GetAudioPortCount();
        // Audio outputs are the negative port numbers, so 3 outputs give -3, -2 and -1. The port
        // is kept as item data because SetOutput selects by port and not by menu position.
        for (int port = -outputs; port <= -1; ++port) {
            int pos = m_output.AddItem(MF_STRING, QString::fromStdString(transport.GetPortName(port)));
            m_output.SetItemData(pos, port);
        }
        if (track)
            SetOutput(track->GetPort(), kShow);
    }
    cursor.top += h;
    CreateRecordSourceMenu(cursor, h);
    // Rounds up: 4 sends at 4 per column give 1 column, 5 give 2. Zero needs its own case, because
    // (0 - 1) / 4 + 1 would be 1 in integer arithmetic.
    const int columns = GetSendCount() > 0 ? (GetSendCount() - 1) / perColumn + 1 : 0;
    m_rect.right = m_rect.left + std::max({m_rect.Width(), columns * (m_buttonSize + 36) + 6,
                                           m_mainSection->GetRect().Width() + 6});
    // The height the layout from the bottom up needs (MoveTo): name, bin, sends, then the rest.
    const int nameBottom = 3 + (m_nameSection ? m_nameSection->GetRect().Height() : 0);
    // Must match the height added to cursor for the sends above, or the strip would come out too
    // short or too tall for them.
    const int sendsHeight = GetSendCount() > 0 ? sectionHeight * std::min(GetSendCount(), perColumn) + 4 : 0;
    m_rect.bottom = m_rect.top + nameBottom + m_binSection->GetRect().Height() + sendsHeight +
                    m_buttonSection->GetRect().Height() + 2 + 18 + m_mainSection->GetRect().Height() + 4 +
                    m_output.height() + m_recordSource.height() + 3;
    m_width = m_rect.Width();

    // Runs after the sends, pan and fader exist, since the chase writes its values into them.
    ChaseFromNow();
    // Stored before arming is shown, because the meter windows depend on this input; -1 stands for
    // none.
    m_audioInput.store(track ? track->GetAudioInput() : -1);
    if (track && track->IsRecordArmed())
        SetRecordArm(1, kShow, true);
    else
        m_arm.SetValue(0.f, 0);
    m_firstFocus = &m_nameDisplay;
    m_lastFocus = &m_recordSource;
    return true;
}

// Puts the decibel labels at fader positions. The table holds plain gains, 10 to the power dB /
// 20, so -6 is 0.50119. Each gain is divided by the gain of velocity 103 before it is turned into
// a volume value, so the labels allow for that velocity. Mark 0 is the bottom end, which is why
// the eight table rows start at mark 1 and the count is 9.
void CAudioTrackStrip::BuildVolumeScale(CConsoleFader& fader)
{
    struct Mark {
        const char* label;
        double gain;
    } const marks[] = {{"-50", 0.00316}, {"-30", 0.03162}, {"-24", 0.06309}, {"-18", 0.12589},
                       {"-12", 0.25119}, {"-6", 0.50119},  {"-3", 0.70795},  {"0", 1.0}};
    fader.SetTitle("dB");
    fader.SetMarkingCount(9);
    fader.SetMarking(0, QString("-") + QChar(0xA5), 0, 1);
    for (int i = 0; i < 8; ++i)
        fader.SetMarking(i + 1, marks[i].label,
                         static_cast<float>(AudGainToMidiVol(marks[i].gain / AudMidiVelToGain(103))), 0);
}

// Gives the strip to another track. Each control keeps its recorded controller and channel and
// changes just the track number, so a send stays tied to its own index. The bin is pointed at the
// new track's effects chain, which may be null.
void CAudioTrackStrip::SetTrack(int trackNumber)
{
    CStrip::SetTrack(trackNumber);
    for (CConsoleControl* c : std::initializer_list<CConsoleControl*>{&m_mute, &m_solo, &m_arm, &m_pan, &m_volume})
        c->SetIdentity(trackNumber, c->GetRecordedController(), c->GetRecordedChannel());
    for (auto& c : m_sends) {
        c->knob.SetIdentity(trackNumber, c->knob.GetRecordedController(), c->knob.GetRecordedChannel());
        c->enable.SetIdentity(trackNumber, -1, c->enable.GetRecordedChannel());
    }
    if (m_bin)
        m_bin->SetFxChain(TrackChain(trackNumber), CPatchPointCtrl::kindAudio);
}

// Null without a song or audio document, or for a negative track number.
CAudFxChain* CAudioTrackStrip::TrackChain(int trackNumber)
{
    CSeq* song = GetSong();
    CAudDocument* audio = song ? song->GetAudDocument() : nullptr;
    return audio && trackNumber >= 0 ? CAudFxChains::GetTrackChain(*audio, trackNumber) : nullptr;
}

void CAudioTrackStrip::OnPlayStart()
{
    CTrackStrip::OnPlayStart();
    // The output menu stays disabled until OnPlayStop, so the user cannot change the port from
    // here during playback.
    m_output.setEnabled(false);
}

void CAudioTrackStrip::OnPlayStop()
{
    CTrackStrip::OnPlayStop();
    m_output.setEnabled(true);
}

// The name, bin and sends hang from the top, while the menus, fader, pan and buttons are stacked
// up from the bottom edge. Spare height therefore ends up between the sends and the buttons.
// Nothing is moved when MoveNameAndBin returns false.
void CAudioTrackStrip::MoveTo(int x, int y, bool relayout)
{
    int left = 0;
    int top = 0;
    if (!MoveNameAndBin(x, y, relayout, left, top))
        return;
    const int perColumn = GetSendsPerColumn();
    for (int n = 0; n < GetSendCount(); ++n) {
        CTrackAuxSection* section = m_sends[static_cast<size_t>(n)]->section.get();
        const int w = section->GetRect().Width(), hh = section->GetRect().Height();
        section->MoveTo(left + (n / perColumn) * w, top + (n % perColumn) * hh);
    }
    // Worked upward with a margin of 3: in a strip 500 high with menus of 15, the record source
    // goes to 482 and the output to 467.
    const int sourceTop = height() - m_recordSource.height() - 3;
    m_recordSource.move(left, sourceTop);
    const int outputTop = sourceTop - m_output.height();
    m_output.move(left, outputTop);
    PlaceMainPanAndButtons(left, outputTop - m_mainSection->GetRect().Height() - 4);
    if (relayout)
        FitNameWidth();
}

// Before the controls are created just the base part runs. Afterwards the bin, track controls and
// both menus are stretched to the strip's width less 6.
void CAudioTrackStrip::FitNameWidth()
{
    CStrip::FitNameWidth();
    if (!m_created)
        return;
    const int w = m_rect.Width() - 6;
    if (m_binSection)
        m_binSection->SetWidth(w);
    FitTrackControls(w);
    // A strip with more sends than one column holds takes another background kind: at 4 per
    // column, the fifth send changes it from 1 to 3.
    const int kind = GetSendCount() > GetSendsPerColumn() ? 3 : 1;
    for (CMenuButton* b : {&m_output, &m_recordSource}) {
        b->resize(w, b->height());
        if (m_view)
            b->SetBackground(m_view->GetStripBackground(kind, b));
    }
}

void CAudioTrackStrip::SetColor(COLORREF color)
{
    CTrackStrip::SetColor(color);
    // The qualified call reaches the CMFC_Knob2 version even if the console knob declares a
    // SetColor of its own.
    if (m_created)
        for (auto& c : m_sends)
            c->knob.CMFC_Knob2::SetColor(color);
}

// Send ids are runs counted from idSendLevel and idSendEnable, so the index is the id less its
// base. Other ids go to the base strip.
CConsoleControl* CAudioTrackStrip::GetControl(int id)
{
    for (int n = 0; n < GetSendCount(); ++n) {
        if (id == idSendLevel + n)
            return &m_sends[static_cast<size_t>(n)]->knob;
        if (id == idSendEnable + n)
            return &m_sends[static_cast<size_t>(n)]->enable;
    }
    return CTrackStrip::GetControl(id);
}

// Lists the knobs ahead of the base strip's controls. The send enable buttons are left out here,
// as they carry controller -1, and are added by ListControls.
void CAudioTrackStrip::ListRecordableControls(std::vector<CConsoleControl*>& out)
{
    for (auto& c : m_sends)
        out.push_back(&c->knob);
    CTrackStrip::ListRecordableControls(out);
}

void CAudioTrackStrip::ListControls(std::vector<CConsoleControl*>& out)
{
    for (auto& c : m_sends)
        out.push_back(&c->enable);
    out.push_back(&m_mute);
    out.push_back(&m_solo);
    out.push_back(&m_arm);
    ListRecordableControls(out);
}

// Gives the controls in the order they are laid out. A send without an enable button adds just its
// knob, since that button's window was not created.
std::vector<QWidget*> CAudioTrackStrip::FocusChain()
{
    std::vector<QWidget*> chain{&m_nameDisplay};
    if (m_bin)
        chain.push_back(m_bin);
    for (auto& c : m_sends) {
        chain.push_back(&c->knob);
        if (c->hasEnable)
            chain.push_back(&c->enable);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{&m_mute, &m_solo, &m_arm, &m_pan, &m_volume, &m_output,
                                                      &m_recordSource})
        chain.push_back(w);
    return chain;
}

// With kApply the value goes to the track as a control event, for example controller 91 on channel
// 1 for the second send, and the document is marked as modified. With kShow the knob is moved. The
// tip is refreshed either way, so it stays right when the user turned the knob and kShow was not
// given. An index out of range is ignored.
void CAudioTrackStrip::SetAuxSendLevel(float value, int aux, int flags, CConsoleControl* control, bool notify)
{
    if (aux < 0 || aux >= GetSendCount())
        return;
    CConsoleKnob& knob = m_sends[static_cast<size_t>(aux)]->knob;
    if ((flags & kApply) && GetTrack()) {
        CEvent e;
        e.InitWithData(CEvent::Control, 91, ConsoleEventValue(value));
        e.SetChannel(aux);
        Transport().SendTrackEventNow(GetTrack(), e);
        MarkDocumentModified();
    }
    if (flags & kShow)
        knob.SetValue(value, 0);
    if (control && notify)
        SendSurfaceFeedback(control);
    SetControlTip(&knob, AudioStripText(kStrAuxSendLevel, aux + 1) + " = " +
                             CConsoleView::FormatGain(CConsoleView::ValueToGain(&knob, value)));
}

void CAudioTrackStrip::SetAuxSendEnable(int on, int aux, int flags)
{
    if (aux < 0 || aux >= GetSendCount())
        return;
    CTrack* track = GetTrack();
    if ((flags & kApply) && track) {
        {
            // The inner braces end the pause as soon as the bus is switched, before the document
            // is marked.
            CPlayPause pause(Transport(), GetSong());
            track->SetUseAuxBus(aux, on != 0);
        }
        MarkDocumentModified();
    }
    if (flags & kShow)
        m_sends[static_cast<size_t>(aux)]->enable.SetValue(on ? 1.f : 0.f, 0);
}

void CAudioTrackStrip::SetOutput(int port, int flags)
{
    CTrack* track = GetTrack();
    if ((flags & kApply) && track) {
        track->SetPort(port);
        // The notice comes back to strips through OnOtherHint, which calls SetOutput with kShow
        // alone. Passing kApply there would send the notice again without end.
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(nullptr, hintTrackOutput, m_trackNumber);
    }
    if (flags & kShow)
        m_output.SelectByData(port);
}

void CAudioTrackStrip::ShowValueOf(CConsoleControl* control, int id)
{
    if (!m_view || !control)
        return;
    if (id == idPan)
        m_view->ShowControlValue(control, kMixPan, GetTrack() ? GetTrack()->GetPort() : 0, TrackChannel());
    else
        m_view->ShowControlGain(control);
}

// Applies a moved fader, pan or knob. The control already shows its value, so kApply is enough. An
// id that is neither volume nor pan is taken for a send, and SetAuxSendLevel drops it if its index
// is out of range.
void CAudioTrackStrip::ApplyContinuous(CConsoleControl* control, int id, bool fromUser)
{
    const float value = control->GetValue();
    if (fromUser) {
        const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        // With Ctrl held OnValueChanged is passed over, so a running console recording needs its
        // point added here, at the song's present time.
        if (ctrl) {
            CSeq* song = GetSong();
            if (IsRecordingConsole())
                control->AddRecordPoint(song ? song->GetNow() : 0, value);
            NotifyControlGroup(control);
        } else {
            control->OnValueChanged(value);
        }
    }
    if (id == idVolume)
        SetVolume(value, kApply, control, true);
    else if (id == idPan)
        SetPan(value, kApply, control, true);
    else
        SetAuxSendLevel(value, id - idSendLevel, kApply, control, true);
    ShowValueOf(control, id);
}

// The id handed in is not used; the one registered by MapControl is looked up from the widget.
// Name and bin notices are tried first. True means the notice was handled here.
bool CAudioTrackStrip::OnCommand(int /*id*/, int code, QWidget* ctrl)
{
    const int id = static_cast<int>(LookupControlId(ctrl));
    if (OnNameNotify(static_cast<int>(id), code) || OnBinNotify(ctrl, code))
        return true;
    const bool isSend = id >= idSendLevel && id < idSendLevel + GetSendCount();
    const bool isEnable = id >= idSendEnable && id < idSendEnable + GetSendCount();
    if (isSend || id == idVolume || id == idPan) {
        CConsoleControl* control = GetControl(id);
        // The last argument is false for sends, so their value is applied here with
        // SetAuxSendLevel when the call returns true; volume and pan just have their value shown.
        if (OnContinuousNotify(code, control, id, !isSend)) {
            if (isSend)
                SetAuxSendLevel(control->GetValue(), id - idSendLevel, kApply, control, true);
            ShowValueOf(control, id);
        }
        return true;
    }
    if (isEnable || id == idMute || id == idSolo || id == idArm) {
        OnButtonNotify(code, id, static_cast<CConsoleButton*>(GetControl(id)));
        return true;
    }
    switch (id) {
    case idMeter:
        if (code == CMeterCtrl::kPressed && m_view)
            m_view->ResetOtherMeters(this);
        return true;
    case idRecordSource:
        // A navigation key moves the focus and chooses nothing, so it must not change the input.
        if (code != CGradientButton::kNavKey) {
            // The engine's inputs change inside the console's lock; the meter timer is started
            // (if at all) only after the lock is left.
            if (m_view)
                m_view->BeginInputChange();
            OnRecordSourceChosen();
            CTrack* track = GetTrack();
            // Has to come after the choice and before ShowMeterWindows, which reads this value to
            // decide whether a meter is visible.
            m_audioInput.store(track ? track->GetAudioInput() : -1);
            ShowMeterWindows();
            if (m_view) {
                m_view->EndInputChange();
                m_view->ResumeInputMonitor(false);
            }
        }
        return true;
    case idOutput:
        if (code != CGradientButton::kNavKey)
            SetOutput(m_output.GetSelData(), kApply);
        return true;
    default: return code == VCN_RBUTTONDOWN;
    }
}

// Here nobody has moved the control itself, so both flags are needed: one to change the sound and
// one to move the knob or button. Controls other than sends go to the base strip, and the early
// return keeps the final OnValueChanged for sends.
void CAudioTrackStrip::OnRemoteValue(CConsoleControl* control, float value, bool notify)
{
    const int id = control->GetId();
    if (id >= idSendLevel && id < idSendLevel + GetSendCount()) {
        SetAuxSendLevel(value, id - idSendLevel, kApply | kShow, control, notify);
    } else if (id >= idSendEnable && id < idSendEnable + GetSendCount()) {
        SetAuxSendEnable(static_cast<int>(value), id - idSendEnable, kApply | kShow);
    } else {
        CTrackStrip::OnRemoteValue(control, value, notify);
        return;
    }
    control->OnValueChanged(value);
}

// Moves the controls to the values the song holds at a time. In wanted and v, index 0 is volume, 1
// is pan and 2 + n is send n; -1 means nothing was found. Missing values are filled in steps, and
// what is still -1 at the end leaves its control alone. With v = {-1, 70, -1, 40} and neither
// force nor a fresh start, volume stays, pan goes to 70, send 0 takes the track's own value and
// send 1 goes to 40.
void CAudioTrackStrip::ChaseAutomation(int32_t time, bool force)
{
    if (!m_followAutomation)
        return;
    // Worked out before ChaseEach, which may move the chase on. A chase from the start or back in
    // time cannot rely on what the controls show, so volume and pan then fall back to the track's
    // own values.
    const bool fromFirst = m_chase.GetLastIndex() == 0 || time < m_chase.GetLastTime();
    std::vector<CTrackChase::SWanted> wanted{{kMixVolume, -1}, {kMixPan, -1}};
    for (int n = 0; n < GetSendCount(); ++n)
        wanted.push_back({91, n});
    std::vector<int> v(wanted.size(), -1);
    if (!m_chase.ChaseEach(time, force, false, wanted.data(), v.data(), static_cast<int>(wanted.size())))
        return;
    CTrack* track = GetTrack();
    for (int n = 0; n < GetSendCount(); ++n)
        if (v[static_cast<size_t>(n + 2)] == -1 && track)
            v[static_cast<size_t>(n + 2)] = track->GetAudioCtrlValue(n, 91);
    if (fromFirst && track) {
        if (v[0] == -1)
            v[0] = track->GetVolume();
        if (v[1] == -1)
            v[1] = track->GetPan();
    }
    // A forced chase leaves no gap: full volume, centre pan and closed sends stand in for what
    // neither the events nor the track gave.
    if (force) {
        if (v[0] == -1)
            v[0] = 127;
        if (v[1] == -1)
            v[1] = 64;
        for (size_t k = 2; k < v.size(); ++k)
            if (v[k] == -1)
                v[k] = 0;
    }
    // Compared before the setter moves the control, so the control surface is told of real changes
    // and not of each repeated value.
    auto differs = [](const CConsoleControl& c, int value) { return c.GetValue() != static_cast<float>(value); };
    if (v[0] != -1 && !m_volume.IsRecording())
        SetVolume(static_cast<float>(v[0]), kShow, &m_volume, differs(m_volume, v[0]));
    if (v[1] != -1 && !m_pan.IsRecording())
        SetPan(static_cast<float>(v[1]), kShow, &m_pan, differs(m_pan, v[1]));
    for (int n = 0; n < GetSendCount(); ++n) {
        const int value = v[static_cast<size_t>(n + 2)];
        CConsoleKnob& knob = m_sends[static_cast<size_t>(n)]->knob;
        // A knob being recorded keeps the value the user gives it, and older automation does not
        // pull it back. Volume and pan follow the same rule above.
        if (value != -1 && !knob.IsRecording())
            SetAuxSendLevel(static_cast<float>(value), n, kShow, &knob, differs(knob, value));
    }
}

// Writes the present control values into the song at a time, working on copies held by the
// swapper. Clips that start after that time are left alone. In the others, events of the same
// controllers at that time are removed first, so the new ones do not stand beside old ones. The
// first copy that still has events receives the values.
void CAudioTrackStrip::TakeSnapshot(CDuperSwapper* swapper, CSelection* /*selection*/, int time,
                                    CSet<CStream*>* /*copies*/)
{
    CTrack* track = GetTrack();
    if (!swapper || !track)
        return;
    ApplyVolumeAndPanAtStart(time);
    const int channel = TrackChannel();
    CStream* target = nullptr;
    CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        if (!clip->IsListed() || clip->GetStartTime() > time)
            continue;
        CStream* copy = CopyFirstClip(swapper, clip);
        if (!copy)
            return;
        // At time 0 volume and pan events are neither removed here nor written below;
        // ApplyVolumeAndPanAtStart has been called for them. The sends are handled at each time.
        if (time != 0) {
            RemoveControllerAt(copy, time, kMixPan, channel);
            RemoveControllerAt(copy, time, kMixVolume, channel);
        }
        for (int n = 0; n < GetSendCount(); ++n)
            RemoveControllerAt(copy, time, 91, n);
        // A copy left empty is dropped from the swapper before it is destroyed, so the swapper
        // does not keep a pointer to a dead clip.
        if (copy->GetEventCount() == 0) {
            swapper->DropStreamCopy(copy);
            CStream::Destroy(copy);
            continue;
        }
        if (!target)
            target = copy;
    }
    // No clip could take the values, so the track is copied and given a new clip, which is
    // reported to the swapper as an insertion.
    if (!target) {
        CTrack* trackCopy = nullptr;
        if (!swapper->DupTrack(track->GetNumber(), &trackCopy) || !trackCopy)
            return;
        target = CStream::Create(trackCopy, 1, true);
        if (!target)
            return;
        swapper->NoteStreamInserted(target);
    }
    if (time != 0) {
        m_volume.WriteValueAt(time, target);
        m_pan.WriteValueAt(time, target);
    }
    for (auto& c : m_sends)
        c->knob.WriteValueAt(time, target);
}

void CAudioTrackStrip::OnTrackChanged(CTrack& track)
{
    m_audioInput.store(track.GetAudioInput());
    ShowMeterWindows();
}

void CAudioTrackStrip::OnOtherHint(int hint, CTrack* track)
{
    if (hint == hintTrackOutput && track)
        SetOutput(track->GetPort(), kShow);
}

// ---- meters ----

void CAudioTrackStrip::ShowMeterWindows()
{
    // A meter needs an armed track, record meters switched on and an input; input 0 is valid, -1
    // is none. m_peaksOnly then picks one of the two windows, so they are not shown together. The
    // two atomics repeat the choice for SetMeterLevel, which must not ask the widgets.
    const bool on = m_armed && m_recordMeters && m_audioInput.load() >= 0;
    m_meter.setVisible(on && !m_peaksOnly);
    m_peak.setVisible(on && m_peaksOnly);
    m_meterShown.store(on && !m_peaksOnly);
    m_peakShown.store(on && m_peaksOnly);
    // The peak light is a window: the user-interface thread hands it the levels.
    if (m_peakShown.load() && !m_peakTimer.isActive())
        m_peakTimer.start(40);
    else if (!m_peakShown.load())
        m_peakTimer.stop();
    if (m_mainSection)
        m_mainSection->Layout();
}

void CAudioTrackStrip::SetRecordMeters(bool on)
{
    // The base comes first, as ShowMeterWindows reads the strip's settings to choose the window.
    CStrip::SetRecordMeters(on);
    ShowMeterWindows();
}

void CAudioTrackStrip::SetPeaksOnly(bool on)
{
    CStrip::SetPeaksOnly(on);
    ShowMeterWindows();
}

void CAudioTrackStrip::StartMeters()
{
    m_meter.ResetPeaks(true);
    ShowMeterWindows();
}

void CAudioTrackStrip::StopMeters()
{
    m_meter.ResetPeaks(false);
}

void CAudioTrackStrip::ClearPeakHold()
{
    m_meter.ResetPeaks(true);
}

// A shown meter gets the level directly. For the peak light the highest level since the last tick
// is kept: -20, -6 and -12 between two ticks leave -6. With neither shown the level is dropped.
void CAudioTrackStrip::SetMeterLevel(float db)
{
    if (m_meterShown.load(std::memory_order_relaxed))
        m_meter.SetLevels(db, db);
    else if (m_peakShown.load(std::memory_order_relaxed))
        m_pendingPeak.store(std::max(db, m_pendingPeak.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

void CAudioTrackStrip::ApplyPendingPeak()
{
    // Taking the value also resets it to a floor far below real levels, so each tick reports the
    // peak since the previous one and an old peak does not hold the light on.
    m_peak.Update(m_pendingPeak.exchange(-1.0e30f));
}
