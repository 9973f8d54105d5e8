/*
 * Builds and runs the console strip of a MIDI track: menus for port, channel, bank and patch, two
 * send sliders, and the pan, volume, buttons and record source it shares with other track strips.
 * User moves reach the setters with kApply, which writes to the track or sends to it; document
 * hints and automation reach the same setters with kShow, which moves the control and leaves the
 * track alone. The menus form a chain: port and channel pick the instrument, the instrument
 * supplies the banks, and the bank supplies the patch names. A setter early in the chain therefore
 * refills the menus after it, and port has to be shown before channel.
 */
#include "views/console/MidiTrackStrip.h"

#include "console/ConsoleTrace.h"
#include "console/TrackMix.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/LiveSends.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "plugins/TrackMidiFxChain.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ButtonPainting.h"
#include "ui/UiStrings.h"
#include "views/console/ConsoleView.h"
#include "views/console/StripSections.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// Ids passed to LoadUiString for the labels, tips and fixed menu items of the strip.
enum EMidiStripString {
    kStrChorus = 17269, kStrReverb = 17270, kStrMidiChorus = 17278, kStrMidiReverb = 17279, kStrPort = 17308,
    kStrPatch = 17309, kStrTrackChorus = 17310, kStrTrackReverb = 17311, kStrChanNone = 17312, kStrChan = 17313,
    kStrBankNone = 17314, kStrPatchNone = 17315,
};

int32_t SongNow(CSeq* song)
{
    return song ? song->GetNow() : 0;
}

} // namespace

CMidiTrackStrip::CMidiTrackStrip(CConsoleView* view, int trackNumber) : CTrackStrip(view, kMidiTrack, trackNumber)
{
    // A starting width; CreateControls replaces it with the measured width once the controls
    // exist.
    m_width = 60;
}

CMidiTrackStrip::~CMidiTrackStrip() = default;

// CreateControls and MoveTo both step down by this height, so the two layouts agree. Without a
// view the line height falls back to 13, which gives 17.
int CMidiTrackStrip::GetSliderHeight() const
{
    return (m_view ? m_view->GetLineHeight() : 13) + 4;
}

// Creates the controls from top to bottom, with the cursor carrying the place of the next one. It
// returns false as soon as the name and bin fail; a menu or slider that can't be created is
// skipped, but its space is still used, so the rest keep their places.
bool CMidiTrackStrip::CreateControls(bool withName)
{
    const int h = (m_view ? m_view->GetLineHeight() : 13) + 2;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The bin of the track's MIDI effects.
    m_fxChain = std::make_unique<CTrackMidiFxChain>(GetSong(), m_trackNumber);
    CRect cursor;
    // The chain has to exist by now, because the bin is created on it. The call also sets the
    // cursor to where the menus start.
    if (!CreateNameAndBin(withName, m_fxChain.get(), cursor))
        return false;

    SetTrack(m_trackNumber);
    ResetChase();
    CTrack* track = GetTrack();
    // A track with no channel has -1, and the controls are then recorded on channel 0. SetChannel
    // makes the same substitution, so keep the two alike.
    const int channel = track && track->GetChannel() >= 0 ? track->GetChannel() : 0;

    struct MenuSetUp {
        CMenuButton* button;
        int id;
    } const menus[] = {{&m_port, idPort}, {&m_channel, idChannel}, {&m_bank, idBank}, {&m_patch, idPatch}};
    for (const MenuSetUp& m : menus) {
        if (m.button->Create(QString(), 0, CRect(cursor.left, cursor.top, cursor.left + 60, cursor.top + h), this, m.id)) {
            m.button->SetFont(m_font, false);
            MapControl(m.button, m.id);
        }
        cursor.top += h;
    }
    m_port.SetToolTipPrefix(LoadUiString(kStrPort));
    m_patch.SetToolTipPrefix(LoadUiString(kStrPatch));
    FillPortMenu(track ? track->GetPort() : 0);
    // Position 0 of the channel menu is "none", so a channel is selected one place further down:
    // channel 9 is position 10, and -1 is position 0. The patch menu below is offset in the same
    // way.
    FillChannelMenu(track ? track->GetChannel() + 1 : 0);
    FillBankMenu(track ? track->GetPort() : 0, track ? track->GetChannel() : -1, track ? track->GetBank() : -1);
    FillPatchMenu(track ? track->GetPort() : 0, track ? track->GetChannel() : -1, track ? track->GetBank() : -1,
                  track ? track->GetPatch() + 1 : 0);

    struct SliderSetUp {
        CConsoleVertFader* slider;
        int id, controller, label, tip, name;
    } const sliders[] = {{&m_chorus, idChorus, kMixChorus, kStrChorus, kStrMidiChorus, kStrTrackChorus},
                         {&m_reverb, idReverb, kMixReverb, kStrReverb, kStrMidiReverb, kStrTrackReverb}};
    for (const SliderSetUp& s : sliders) {
        cursor.top += 2;
        if (s.slider->Create(this, CRect(cursor.left, cursor.top, cursor.left + 60, cursor.top + GetSliderHeight()), s.id)) {
            s.slider->Setup(0, 127, 0, 0, 127, 0, face, LoadUiString(s.label));
            s.slider->SetFineStep(127.f / 128.f);
            MapControl(s.slider, s.id);
            SetControlTip(s.slider, LoadUiString(s.tip));
            s.slider->SetName(TrackControlName(s.name).toStdString());
            s.slider->SetOwner(this);
            s.slider->SetId(s.id);
            SetFullRange(s.slider);
            // The identity holds the track, controller and channel the slider is recorded under.
            // SetChannel later updates the channel part.
            s.slider->SetIdentity(m_trackNumber, s.controller, channel);
        }
        cursor.top += GetSliderHeight();
    }
    cursor.top += 4;

    CreateTrackButtons(cursor, channel);
    if (track)
        m_armed = track->IsRecordArmed();
    CreatePanSlider(cursor, channel);
    if (CreateVolumeFader(channel)) {
        m_volume.SetTitle("MIDI");
        m_volume.SetMarkingCount(3);
        m_volume.SetMarking(0, "0", 0, 0);
        m_volume.SetMarking(1, "64", 64, 0);
        m_volume.SetMarking(2, "127", 127, 0);
    }
    int screenHeight = m_view ? m_view->GetScreenHeight() : 768;
    m_mainSection = std::make_unique<CTrackMainSection>(&m_volume, nullptr, nullptr, screenHeight);
    m_mainSection->MoveTo(cursor.left, cursor.top);
    m_mainSection->ShowAll(false);
    cursor.top += m_mainSection->GetRect().Height() + h;
    CreateRecordSourceMenu(cursor, h);
    // The strip grows to fit the main section plus a margin of 6, but never shrinks below its
    // present width: a section 70 wide in a strip of 60 gives 76.
    m_rect.right = m_rect.left + std::max(m_mainSection->GetRect().Width() + 6, m_rect.Width());
    m_rect.bottom = cursor.top + 3;
    m_width = m_rect.Width();

    // This comes after all the controls are created, since chasing sets values on the sliders, pan
    // and volume.
    ChaseFromNow();
    // The arm state was read from the track above, so it is shown here and not applied again.
    SetRecordArm(m_armed ? 1 : 0, kShow, false);
    m_firstFocus = &m_nameDisplay;
    m_lastFocus = &m_recordSource;
    return true;
}

// Moves the strip to another track. CreateControls calls this too, with the strip's own number.
// The base class takes the new number first; with no chain or bin there is nothing more to do.
void CMidiTrackStrip::SetTrack(int trackNumber)
{
    CStrip::SetTrack(trackNumber);
    if (m_fxChain && m_bin) {
        // The same chain object now reaches another track's effects: listed again.
        m_fxChain->SetTrack(trackNumber);
        m_bin->SetFxChain(m_fxChain.get(), CPatchPointCtrl::kindMidi, true);
    }
}

// Places the controls from both ends: the menus and sliders stack down from under the bin, while
// the record source, pan and buttons are measured up from the bottom edge. The space between them
// absorbs a change of height.
void CMidiTrackStrip::MoveTo(int x, int y, bool relayout)
{
    int left = 0;
    int top = 0;
    if (!MoveNameAndBin(x, y, relayout, left, top))
        return;
    for (CMenuButton* b : {&m_port, &m_channel, &m_bank, &m_patch}) {
        b->move(left, top);
        top += b->height();
    }
    top += 2;
    m_chorus.move(left, top);
    top += GetSliderHeight() + 2;
    m_reverb.move(left, top);
    // For a strip 600 high and a record source 15 high this gives 582, and the pan and buttons are
    // placed from 402.
    int sourceTop = height() - m_recordSource.height() - 3;
    m_recordSource.move(left, sourceTop);
    PlaceMainPanAndButtons(left, sourceTop - 180);
    if (relayout)
        FitNameWidth();
}

// Widens or narrows the controls to the strip. The menus, sliders and bin section follow the
// window's width, while the shared track controls follow the width of m_rect; both leave a margin
// of 6. Before the controls are created there is nothing but the name to fit.
void CMidiTrackStrip::FitNameWidth()
{
    CStrip::FitNameWidth();
    if (!m_created)
        return;
    const int windowWidth = width() - 6;
    const int rectWidth = m_rect.Width() - 6;
    if (m_binSection)
        m_binSection->SetWidth(windowWidth);
    for (CMenuButton* b : {&m_port, &m_channel, &m_bank, &m_patch, &m_recordSource}) {
        b->resize(windowWidth, b->height());
        // The background is fetched after the resize, because it is asked for with the button
        // itself as argument.
        if (m_view)
            b->SetBackground(m_view->GetStripBackground(1, b));
    }
    m_chorus.resize(windowWidth, m_chorus.height());
    m_reverb.resize(windowWidth, m_reverb.height());
    FitTrackControls(rectWidth);
}

CConsoleControl* CMidiTrackStrip::GetControl(int id)
{
    if (id == idChorus)
        return &m_chorus;
    if (id == idReverb)
        return &m_reverb;
    return CTrackStrip::GetControl(id);
}

void CMidiTrackStrip::ListRecordableControls(std::vector<CConsoleControl*>& out)
{
    out.push_back(&m_chorus);
    out.push_back(&m_reverb);
    CTrackStrip::ListRecordableControls(out);
}

// Lists the widgets in focus order, from the name at the top to the record source at the bottom.
// The bin is optional and goes in directly after the name.
std::vector<QWidget*> CMidiTrackStrip::FocusChain()
{
    std::vector<QWidget*> chain{&m_nameDisplay, &m_port, &m_channel, &m_bank, &m_patch, &m_chorus, &m_reverb,
                                &m_mute, &m_solo, &m_arm, &m_pan, &m_volume, &m_recordSource};
    if (m_bin)
        chain.insert(chain.begin() + 1, m_bin);
    return chain;
}

// kApply sends the value to the track and kShow moves the slider; either may be given alone. The
// control surface hears of it when a control is passed and the value has changed, so a null
// control means no feedback. The tip is refreshed whatever the flags are, and shows the value as
// ConsoleEventValue converts it.
void CMidiTrackStrip::SetChorus(float value, int flags, CConsoleControl* control, bool changed)
{
    if (flags & kApply)
        SendTrackController(GetTrack(), kMixChorus, value);
    if (flags & kShow)
        m_chorus.SetValue(value, 0);
    if (control && changed)
        SendSurfaceFeedback(control);
    SetControlTip(&m_chorus, LoadUiString(kStrMidiChorus) + " = " + QString::number(ConsoleEventValue(value)));
}

// Works as SetChorus does, for the other slider and its controller.
void CMidiTrackStrip::SetReverb(float value, int flags, CConsoleControl* control, bool changed)
{
    if (flags & kApply)
        SendTrackController(GetTrack(), kMixReverb, value);
    if (flags & kShow)
        m_reverb.SetValue(value, 0);
    if (control && changed)
        SendSurfaceFeedback(control);
    SetControlTip(&m_reverb, LoadUiString(kStrMidiReverb) + " = " + QString::number(ConsoleEventValue(value)));
}

// Without a track the value is shown for port 0 and channel -1, the value used for no channel.
void CMidiTrackStrip::ShowValueOf(CConsoleControl* control)
{
    if (!m_view)
        return;
    CTrack* track = GetTrack();
    m_view->ShowControlValue(control, control->GetRecordedController(), track ? track->GetPort() : 0,
                             track ? track->GetChannel() : -1);
}

// Takes the control's present value to the track. A user's move is first reported to the control
// through OnValueChanged, or handled as a lone move when Ctrl is held. A control that isn't a
// CFaderWnd has no mouse flags and counts as Ctrl not held.
void CMidiTrackStrip::ApplyContinuous(CConsoleControl* control, bool fromUser)
{
    const float value = control->GetValue();
    if (fromUser) {
        auto* window = dynamic_cast<CFaderWnd*>(control);
        bool ctrlHeld = window && (window->GetMouseFlags() & MK_CONTROL);
        if (ctrlHeld) {
            // A lone move of a grouped control: recorded, and the group told without following.
            if (IsRecordingConsole()) {
                CSeq* song = GetSong();
                control->AddRecordPoint(song ? song->GetNow() : 0, value);
            }
            NotifyControlGroup(control);
        } else {
            control->OnValueChanged(value);
        }
    }
    // kApply goes alone here, because the control already stands at this value.
    switch (control->GetId()) {
    case idChorus: SetChorus(value, kApply, control, true); break;
    case idReverb: SetReverb(value, kApply, control, true); break;
    case idPan: SetPan(value, kApply, control, true); break;
    case idVolume: SetVolume(value, kApply, control, true); break;
    default: break;
    }
    ShowValueOf(control);
    if (fromUser)
        ConsoleTrace("console move %d %d %d at %d", GetTrackNumber(), control->GetId(), ConsoleEventValue(value), SongNow(GetSong()));
}

// Finds the control from the widget that sent the notice and ignores the id argument, so a control
// must have been registered with MapControl to be handled here. The name and the bin get the
// notice first. True means it was dealt with.
bool CMidiTrackStrip::OnCommand(int /*id*/, int code, QWidget* ctrl)
{
    const intptr_t id = LookupControlId(ctrl);
    if (OnNameNotify(static_cast<int>(id), code) || OnBinNotify(ctrl, code))
        return true;
    switch (id) {
    case idChorus:
    case idReverb:
    case idPan:
    case idVolume: {
        CConsoleControl* control = GetControl(static_cast<int>(id));
        if (code == VCN_LBUTTONDOWN)
            ConsoleTrace("console touch %d %d at %d", GetTrackNumber(), static_cast<int>(id), SongNow(GetSong()));
        if (OnContinuousNotify(code, control, static_cast<int>(id), id == idPan || id == idVolume))
            ShowValueOf(control);
        if (code == VCN_LBUTTONUP && m_view) {
            ConsoleTrace("console release %d %d at %d", GetTrackNumber(), static_cast<int>(id), SongNow(GetSong()));
            m_view->TraceState();
        }
        return true;
    }
    case idMute:
    case idSolo:
    case idArm:
        // The cast is unchecked and relies on GetControl returning a CConsoleButton for these
        // three ids.
        OnButtonNotify(code, static_cast<int>(id), static_cast<CConsoleButton*>(GetControl(static_cast<int>(id))));
        return true;
    case idPort:
        // Any code except kNavKey counts as a choice. The menu position less one is the channel,
        // so position 0 passes -1 for none.
        if (code != CGradientButton::kNavKey)
            SetPort(m_port.GetSelPosition(), m_channel.GetSelPosition() - 1, kApply);
        return true;
    case idChannel:
        if (code != CGradientButton::kNavKey)
            SetChannel(m_channel.GetSelPosition() - 1, kApply);
        return true;
    case idBank:
        // Uses the item's data and not its position, because the positions depend on which banks
        // the instrument lists.
        if (code != CGradientButton::kNavKey)
            SetBank(m_bank.GetSelData(), kApply);
        return true;
    case idPatch:
        if (code != CGradientButton::kNavKey)
            SetPatch(m_patch.GetSelPosition() - 1, kApply);
        return true;
    case idRecordSource:
        if (code != CGradientButton::kNavKey)
            OnRecordSourceChosen();
        return true;
    default: return false;
    }
}

// A remote value has to be both sent and shown, as the control hasn't moved yet, hence both flags.
// OnValueChanged follows once the slider has the new value. Other controls are left entirely to
// the base class, and the early return keeps OnValueChanged from being called for them here.
void CMidiTrackStrip::OnRemoteValue(CConsoleControl* control, float value, bool notify)
{
    switch (control->GetId()) {
    case idChorus: SetChorus(value, kApply | kShow, control, notify); break;
    case idReverb: SetReverb(value, kApply | kShow, control, notify); break;
    default: CTrackStrip::OnRemoteValue(control, value, notify); return;
    }
    control->OnValueChanged(value);
}

// A new port can mean another instrument, so the bank and patch menus are refilled even when
// nothing is applied. The -1 asks FillBankMenu to keep the bank now selected, and the patch keeps
// its position.
void CMidiTrackStrip::SetPort(int port, int channel, int flags)
{
    CTrack* track = GetTrack();
    FillBankMenu(port, channel, -1);
    FillPatchMenu(port, channel, track ? track->GetBank() : -1, m_patch.GetSelPosition());
    if ((flags & kApply) && track) {
        track->SetPort(port);
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTrackOutput, m_trackNumber);
    }
    if (flags & kShow)
        m_port.SelectByPosition(port);
}

// Channels count from 0, with -1 for none. Like a new port, a new channel can bring another
// instrument, so both later menus are refilled; the port is read from its menu, which must be up
// to date by then.
void CMidiTrackStrip::SetChannel(int channel, int flags)
{
    CTrack* track = GetTrack();
    FillBankMenu(m_port.GetSelPosition(), channel, -1);
    FillPatchMenu(m_port.GetSelPosition(), channel, track ? track->GetBank() : -1, m_patch.GetSelPosition());
    if ((flags & kApply) && track) {
        // The track takes the channel before SetPatch runs, since SetPatch sends the patch from
        // the track's stored settings and would otherwise use the old channel.
        track->SetChannel(channel);
        SetPatch(m_patch.GetSelPosition() - 1, kApply);
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTrackOutput, m_trackNumber);
    }
    if (flags & kShow)
        m_channel.SelectByPosition(channel + 1);
    // Done for any flags, so that automation recorded after a change made elsewhere carries the
    // right channel too.
    const int identity = channel < 0 ? 0 : channel;
    for (CConsoleControl* c : std::initializer_list<CConsoleControl*>{&m_chorus, &m_reverb, &m_mute, &m_solo, &m_arm,
                                                                      &m_pan, &m_volume})
        c->SetRecordedChannel(identity);
}

// The patch menu is refilled first, because the names depend on the bank; the selected position,
// and so the patch number, stays the same. That number is then applied again under the new bank.
void CMidiTrackStrip::SetBank(int bank, int flags)
{
    CTrack* track = GetTrack();
    FillPatchMenu(m_port.GetSelPosition(), m_channel.GetSelPosition() - 1, bank, m_patch.GetSelPosition());
    if ((flags & kApply) && track) {
        track->SetBank(bank);
        SendStoredPatch(LiveSendsOf(track), *track);
        SetPatch(m_patch.GetSelPosition() - 1, kApply);
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTrackBank, m_trackNumber);
    }
    // A bank the instrument doesn't list has no item to select, so its number is written as text
    // instead: bank 5 shows as "5", or as "5-" and the list's name when one is found.
    if ((flags & kShow) && !m_bank.SelectByData(bank)) {
        QString text = QString::number(bank);
        CInstrument* instrument = track ? GetAssignedInstrument(track->GetPort(), track->GetChannel()) : nullptr;
        CNameList* list = instrument ? instrument->GetPatchNames(track->GetBank()) : nullptr;
        if (list && !list->GetName().empty())
            text += "-" + QString::fromStdString(list->GetName());
        m_bank.SetText(text);
    }
}

// Patches run from 0 to 127, with -1 for none. The track stores the patch before it is sent, as
// the send reads it from the track.
void CMidiTrackStrip::SetPatch(int patch, int flags)
{
    CTrack* track = GetTrack();
    if ((flags & kApply) && track) {
        track->SetPatch(patch);
        SendStoredPatch(LiveSendsOf(track), *track);
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTrackPatch, m_trackNumber);
    }
    if (flags & kShow)
        m_patch.SelectByPosition(std::clamp(patch + 1, 0, 128));
}

// Ports are numbered from 1 on screen, so port 0 starts with "1-". The name that follows is that
// of the instrument assigned to this port and channel, unless it is the default one or there is no
// channel; then it is the port's own name.
QString CMidiTrackStrip::FormatPortItem(int port, int channel) const
{
    QString text = QString::number(port + 1) + "-";
    CInstrument* instrument = channel != -1 ? GetAssignedInstrument(port, channel) : nullptr;
    if (instrument && instrument != GetDefaultInstrument())
        return text + QString::fromStdString(instrument->GetName());
    return text + QString::fromStdString(Transport().GetPortName(port));
}

void CMidiTrackStrip::FillPortMenu(int port)
{
    CTrack* track = GetTrack();
    const int channel = track ? track->GetChannel() : -1;
    // -1 keeps the present choice, which has to be read before ResetContent clears the menu.
    if (port == -1)
        port = m_port.GetSelPosition();
    m_port.ResetContent();
    const int count = Transport().GetMidiOutPortCount();
    for (int i = 0; i < count; ++i)
        m_port.AddItem(MF_STRING, FormatPortItem(i, channel));
    // When the port isn't among the available ones, the first is selected; with two outputs, port
    // 5 shows position 0. With no outputs at all the menu shows a text for the track's port.
    // Neither case writes to the track.
    if (port >= 0 && port < count)
        m_port.SelectByPosition(port);
    else if (count > 0)
        m_port.SelectByPosition(0);
    else
        m_port.SetText(FormatPortItem(track ? track->GetPort() : 0, channel));
}

// The choice is a menu position, not a channel: 0 is "none" and 1 to 16 are the channels as shown.
// With -1 nothing is selected here.
void CMidiTrackStrip::FillChannelMenu(int choice)
{
    m_channel.ResetContent();
    m_channel.AddItem(MF_STRING, LoadUiString(kStrChanNone));
    for (int c = 1; c <= 16; ++c)
        m_channel.AddItem(MF_STRING, LoadUiString(kStrChan).replace("%d", QString::number(c)));
    if (choice != -1)
        m_channel.SelectByPosition(choice);
}

// Lists the banks of the instrument on this port and channel. Each item carries its bank number as
// data, since the position says nothing about it. A bank of -1 means the one now selected, or
// "none" if nothing is selected.
void CMidiTrackStrip::FillBankMenu(int port, int channel, int bank)
{
    CTrack* track = GetTrack();
    // Read before ResetContent, which drops the items and their data.
    if (bank == -1 && m_bank.GetSelPosition() != CMenuButton::kNone)
        bank = m_bank.GetSelData();
    m_bank.ResetContent();
    int none = m_bank.AddItem(MF_STRING, LoadUiString(kStrBankNone));
    m_bank.SetItemData(none, -1);
    bool chosen = false;
    if (bank == -1) {
        m_bank.SelectByPosition(none);
        chosen = true;
    }
    CInstrument* instrument = GetAssignedInstrument(port, channel);
    if (instrument) {
        const CDict<int, CNameList*>& lists = instrument->GetBankPatchLists();
        for (int i = 0; i < lists.GetCount(); ++i) {
            int number = CInstrument::KeyBank(lists.GetKeyAt(i));
            // -1 already stands for the "none" item added above, so a list with that key gets no
            // item of its own.
            if (number == -1)
                continue;
            CNameList* list = lists.GetValueAt(i);
            QString text = QString::number(static_cast<unsigned>(number)) + "-" +
                           QString::fromStdString(list ? list->GetName() : std::string());
            int pos = m_bank.AddItem(MF_STRING, text);
            m_bank.SetItemData(pos, number);
            if (number == bank) {
                m_bank.SelectByPosition(pos);
                chosen = true;
            }
        }
    }
    // The wanted bank isn't in the list, so the track's own bank is shown as text, with its list
    // name if there is one. A track without a bank falls back to the "none" item at position 0.
    if (!chosen) {
        int trackBank = track ? track->GetBank() : -1;
        if (trackBank == -1) {
            m_bank.SelectByPosition(0);
        } else {
            QString text = QString::number(trackBank);
            CNameList* list = instrument ? instrument->GetPatchNames(trackBank) : nullptr;
            if (list && !list->GetName().empty())
                text += "-" + QString::fromStdString(list->GetName());
            m_bank.SetText(text);
        }
    }
}

// The choice is a position: 0 is "none" and p + 1 is patch p, which makes 129 items. -1 keeps the
// present position, read before the menu is cleared. A patch without a name, or any patch when
// there is no instrument, is listed by its number, counted from 0.
void CMidiTrackStrip::FillPatchMenu(int port, int channel, int bank, int choice)
{
    if (choice == -1)
        choice = m_patch.GetSelPosition();
    m_patch.ResetContent();
    m_patch.AddItem(MF_STRING, LoadUiString(kStrPatchNone));
    CInstrument* instrument = GetAssignedInstrument(port, channel);
    CNameList* names = instrument ? instrument->GetPatchNames(bank) : nullptr;
    for (int p = 0; p < 128; ++p) {
        const char* name = names ? names->GetItemName(p) : nullptr;
        m_patch.AddItem(MF_STRING, name ? QString::fromUtf8(name) : QString::number(p));
    }
    m_patch.SelectByPosition(std::clamp(choice, 0, 128));
}

// Moves the controls to the values that automation gives at this time. -1 means there is no value
// for a control, and a control being recorded is left where the user holds it. With kShow alone
// nothing is sent to the track.
void CMidiTrackStrip::ChaseAutomation(int32_t time, bool force)
{
    if (!m_followAutomation)
        return;
    SChaseValues v = m_chase.Chase(time, force);
    // Compared before the setter moves the control, so that the surface gets feedback just for
    // real changes. The comparison is exact: a fader at 99.5 differs from a chased 100.
    auto changed = [](const CConsoleControl& c, int value) { return c.GetValue() != static_cast<float>(value); };
    if (v.volume != -1 && !m_volume.IsRecording()) {
        if (changed(m_volume, v.volume))
            ConsoleTrace("console follow %d %d %d at %d", GetTrackNumber(), idVolume, v.volume, time);
        SetVolume(static_cast<float>(v.volume), kShow, &m_volume, changed(m_volume, v.volume));
    }
    if (v.pan != -1 && !m_pan.IsRecording())
        SetPan(static_cast<float>(v.pan), kShow, &m_pan, changed(m_pan, v.pan));
    if (v.chorus != -1 && !m_chorus.IsRecording())
        SetChorus(static_cast<float>(v.chorus), kShow, &m_chorus, changed(m_chorus, v.chorus));
    if (v.reverb != -1 && !m_reverb.IsRecording())
        SetReverb(static_cast<float>(v.reverb), kShow, &m_reverb, changed(m_reverb, v.reverb));
}

// Volume and pan go through ApplyVolumeAndPanAtStart first; then all four mix controls are handed
// over to be written at the given time. The selection and the set of copies aren't used here.
void CMidiTrackStrip::TakeSnapshot(CDuperSwapper* swapper, CSelection* /*selection*/, int time, CSet<CStream*>* /*copies*/)
{
    ApplyVolumeAndPanAtStart(time);
    SnapshotMixControls(swapper, GetTrack(), time, SMixControls{&m_volume, &m_pan, &m_chorus, &m_reverb});
}

// Brings the strip in line with changes made elsewhere. The setters get kShow alone: with kApply
// they would write the value back to the track and notify the views again. Hints about a track's
// settings are ignored when no track comes with them.
void CMidiTrackStrip::OnOtherHint(int hint, CTrack* track)
{
    switch (hint) {
    case hintTrackOutput:
        if (!track)
            break;
        FillPortMenu(track->GetPort());
        // The port goes before the channel, because SetChannel reads the port from its menu to
        // find the instrument.
        SetPort(track->GetPort(), track->GetChannel(), kShow);
        SetChannel(track->GetChannel(), kShow);
        break;
    case hintTrackBank:
        if (track)
            SetBank(track->GetBank(), kShow);
        break;
    case hintTrackPatch:
        if (track)
            SetPatch(track->GetPatch(), kShow);
        break;
    case hintMidiFx:
        // Effects changed elsewhere (Apply MIDI Effects, a loaded chain).
        if (m_bin && m_fxChain)
            m_bin->SetFxChain(m_fxChain.get(), CPatchPointCtrl::kindMidi, true);
        break;
    case hintSetup:
        if (track) {
            // The ports and instruments themselves may have changed, so the menus are rebuilt; the
            // -1 arguments keep the present port, bank and patch selected where they can still be
            // found.
            FillPortMenu(-1);
            FillBankMenu(track->GetPort(), track->GetChannel(), -1);
            FillPatchMenu(track->GetPort(), track->GetChannel(), track->GetBank(), -1);
        }
        break;
    default: break;
    }
}
