/*
 * Runs the mixer strip of one aux bus, whose flags decide which controls exist and take part. User
 * moves arrive through OnCommand and ApplyContinuous, surface moves through OnRemoteValue and
 * automation through ChaseAutomation; these paths meet in the Set methods, where kApply pushes the
 * value to the engine or loop and kShow moves the control. AttachLoop supplies both the flags and
 * the loop pointer, so CreateControls calls it before it asks about any control. CreateControls
 * and MoveTo each compute the layout themselves, so a change of spacing has to be made in both.
 */
#include "views/console/AuxStrip.h"

#include "audio/AudDocument.h"
#include "audio/AudFxLoop.h"
#include "console/TrackMix.h"
#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "platform/ui/Controls.h"
#include "ui/ButtonPainting.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleView.h"
#include "views/console/FxChangeGuard.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/ui/PatchPointCtrl.h"

#include <QGuiApplication>
#include <QStyle>

#include <algorithm>

namespace {

// Ids for LoadUiString. Those ending in Name pass through AuxText and become control names with
// the bus number; the rest are tooltip texts or prefixes.
enum EAuxStripString {
    kStrSendBalance = 17282, kStrReturnBalance = 17283, kStrSendLevel = 17284, kStrReturnLevel = 17285,
    kStrPreFader = 17286, kStrOutputTo = 17304, kStrAuxSendLevelName = 17322, kStrAuxPreFaderName = 17323,
    kStrAuxReturnLevelName = 17324, kStrAuxReturnBalanceName = 17325, kStrAuxSendBalanceName = 17326,
};

// Side of the square knobs. With the gap of 2 below it the knob row is 32 high, which MoveTo
// writes as a plain 32, so the two have to change together.
constexpr int kAuxKnob = 30;
// The bin's height, and the row it takes with the gap below it.
constexpr int kAuxBinHeight = 40;
// 40 + 1 = 41. CreateControls, MoveTo and GetNameHeight add the same row, which keeps the controls
// under the bin in line with it.
constexpr int kAuxBinRow = kAuxBinHeight + 1;

// Buses count from 0 in the code and from 1 on screen: bus 0 puts "1" in place of %d. A string
// without %d comes back unchanged.
QString AuxText(int id, int bus)
{
    return LoadUiString(id).replace("%d", QString::number(bus + 1));
}

} // namespace

// Fixes the width before any control exists. With characters 6 wide and a frame of 2, the knob
// slot is 30 + 4 + 2 = 36 and the strip 2 * (18 + 38) + 6 = 118. Without a view a character counts
// as 6.
CAuxStrip::CAuxStrip(CConsoleView* view, int bus) : CStrip(view, kAuxBus), m_bus(bus)
{
    const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int charWidth = view ? view->GetAverageCharWidth() : 6;
    m_knobSlot = 5 * charWidth + 2 * edge + 2;
    m_width = 2 * (m_knobSlot / 2 + 38) + 6;
}

CAuxStrip::~CAuxStrip() = default;

// Binds the strip to the bus's effect loop and takes over its flags. While no loop has been found
// yet, m_loop stays null and the flags keep their starting value 7: send, return and bin, both
// balances and the output.
void CAuxStrip::AttachLoop(int bus)
{
    m_bus = bus;
    CSeq* song = GetSong();
    CAudDocument* audio = song ? song->GetAudDocument() : nullptr;
    if (CAudFxLoop* loop = audio ? audio->GetFxLoop(bus) : nullptr) {
        m_loop = loop;
        m_flags = loop->GetFlags();
    }
    // Matters when the strip is attached again with its bin already made, which then has to show
    // the chain of the given bus. On the first pass CreateControls makes the bin after this call.
    if (m_bin && audio && HasBin())
        m_bin->SetFxChain(CAudFxChains::GetLoopChain(*audio, bus), CPatchPointCtrl::kindAudio);
}

// The channel carries the bus number: a send level move on bus 2 goes out as controller 95 on
// channel 2. ChaseAutomation and TakeSnapshot look for the same pairs, so the numbering must stay
// equal in all three.
void CAuxStrip::SendBusController(int controller, float value)
{
    CEvent e;
    e.InitWithData(CEvent::Control, controller, ConsoleEventValue(value));
    e.SetChannel(m_bus);
    Transport().SendEventNow(-1, m_bus, e, 0, 0);
    MarkDocumentModified();
}

void CAuxStrip::SetLevelTip(QWidget* control, int stringId, float value)
{
    SetControlTip(control, LoadUiString(stringId) + " = " +
                               CConsoleView::FormatGain(CConsoleView::ValueToGain(nullptr, value)));
}

void CAuxStrip::SetBalanceTip(QWidget* control, int stringId, float value)
{
    SetControlTip(control, LoadUiString(stringId) + " = " + QString::number(ConsoleEventValue(value)));
}

// Model for the four continuous setters. Surface feedback goes out only when a control is given
// and notify is set. The tip is refreshed whatever the flags say, so it follows user, surface and
// automation values alike. Presence is tested here for kShow alone; callers that pass kApply test
// it themselves.
void CAuxStrip::SetSendLevel(float value, int flags, CConsoleControl* control, bool notify)
{
    if (flags & kApply)
        SendBusController(95, value);
    if ((flags & kShow) && HasSend())
        m_send.SetValue(value, 0);
    if (control && notify)
        SendSurfaceFeedback(control);
    SetLevelTip(&m_send, kStrSendLevel, value);
}

void CAuxStrip::SetSendBalance(float value, int flags, CConsoleControl* control, bool notify)
{
    if (flags & kApply)
        SendBusController(96, value);
    if ((flags & kShow) && HasSendBalance())
        m_sendBalance.SetValue(value, 0);
    if (control && notify)
        SendSurfaceFeedback(control);
    SetBalanceTip(&m_sendBalance, kStrSendBalance, value);
}

void CAuxStrip::SetReturnLevel(float value, int flags, CConsoleControl* control, bool notify)
{
    if (flags & kApply)
        SendBusController(92, value);
    if ((flags & kShow) && HasReturn())
        m_return.SetValue(value, 0);
    if (control && notify)
        SendSurfaceFeedback(control);
    SetLevelTip(&m_return, kStrReturnLevel, value);
}

void CAuxStrip::SetReturnBalance(float value, int flags, CConsoleControl* control, bool notify)
{
    if (flags & kApply)
        SendBusController(93, value);
    if ((flags & kShow) && HasReturnBalance())
        m_returnBalance.SetValue(value, 0);
    if (control && notify)
        SendSurfaceFeedback(control);
    SetBalanceTip(&m_returnBalance, kStrReturnBalance, value);
}

// The button text follows pre under any flags. The loop keeps the opposite sense, so pre = 1
// becomes SetPostFader(false). Without a loop kApply has no effect.
void CAuxStrip::SetPrePost(int pre, int flags)
{
    m_prePost.SetWindowText(pre ? "Pre" : "Post");
    if ((flags & kApply) && m_loop) {
        // Lives to the end of this block, so the loop is switched while the guard exists. Keep it
        // declared ahead of the SetPostFader call.
        CFxChangeGuard guard(Transport(), m_view && m_view->IsInputMonitorActive(), GetSong());
        static_cast<CAudFxLoop*>(m_loop)->SetPostFader(!pre);
        MarkDocumentModified();
    }
    if (flags & kShow)
        m_prePost.SetValue(pre ? 1.f : 0.f, 0);
}

// The menu works with port numbers and the loop with audio channels, hence the conversion on the
// way in; CreateControls converts back when it selects the current entry.
void CAuxStrip::SetOutput(int port, int flags)
{
    if ((flags & kApply) && m_loop) {
        static_cast<CAudFxLoop*>(m_loop)->SetOutputChannel(Transport().PortToAudioChannel(port));
        MarkDocumentModified();
    }
    if (flags & kShow)
        m_output.SelectByData(port);
}

bool CAuxStrip::CreateControls(bool withName)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int menuHeight = (m_view ? m_view->GetLineHeight() : 13) + 2;
    // Has to come first: the layout below starts from the base strip's m_layoutCursor, and nothing
    // may be built if the base fails.
    if (!CStrip::CreateControls(withName))
        return false;
    SetName(m_name);
    CRect cursor = m_layoutCursor;
    // Collapses the rectangle to its lower edge, so that cursor.top serves as the running y
    // position of the rows that follow.
    cursor.top = cursor.bottom;
    // Must precede the first Has test, since it replaces the default flags with those of the bus's
    // loop.
    AttachLoop(m_bus);
    // The bus's effects (flag 0x04) across the strip below the name.
    CSeq* binSong = GetSong();
    CAudDocument* audio = binSong ? binSong->GetAudDocument() : nullptr;
    if (HasBin() && audio) {
        // The row is used up only when a bin was really made; otherwise the knobs move up into its
        // place.
        if (CPatchPointCtrl* bin = CreateBin(CAudFxChains::GetLoopChain(*audio, m_bus), 1)) {
            bin->setGeometry(cursor.left, cursor.top, m_width - 6, kAuxBinHeight);
            bin->show();
            cursor.top += kAuxBinRow;
        }
    }
    const int channel = m_bus;
    // Captures the cursor by reference and reads cursor.top when called, so both knobs have to be
    // set up before the cursor moves on to the balance row. A knob that cannot be created is left
    // unmapped and without an identity.
    auto setUpKnob = [&](CConsoleKnob& knob, int id, int x, int tip, int name, int controller, float value) {
        if (!knob.Create(this, CRect(x, cursor.top, x + kAuxKnob, cursor.top + kAuxKnob), id))
            return;
        knob.Init(0, 127, value, 0, 0, 127, 10, 0, 0, 0, 0, face, m_color);
        knob.UpdatePointer();
        MapControl(&knob, id);
        SetControlTip(&knob, LoadUiString(tip));
        knob.SetName(AuxText(name, m_bus).toStdString());
        knob.SetOwner(this);
        knob.SetId(id);
        SetFullRange(&knob);
        knob.SetIdentity(m_trackNumber, controller, channel);
        knob.SetValue(value, 0);
        knob.show();
    };
    // Send starts at 127 and return at 0, the same numbers as kDefaults in ChaseAutomation.
    if (HasSend())
        setUpKnob(m_send, idSendLevel, cursor.left + 2, kStrSendLevel, kStrAuxSendLevelName, 95, 127);
    // Width of one half of the strip, and the axis on which the switch is centred. With a slot of
    // 36 half is 56 and the button 34 wide, running from 39 to 73, between the send knob (2 to 32)
    // and the return knob (78 to 108).
    const int half = m_knobSlot / 2 + 38;
    const int buttonWidth = m_knobSlot - 2;
    if (m_prePost.Create("Post", static_cast<unsigned>(BS_AUTOCHECKBOX) | WS_BORDER,
                         CRect(cursor.left + half - buttonWidth / 2, cursor.top + 8,
                               cursor.left + half - buttonWidth / 2 + buttonWidth, cursor.top + 8 + menuHeight),
                         this, idPrePost)) {
        if (m_view)
            m_prePost.SetBackground(nullptr, m_view->GetStripBackground(9, &m_prePost));
        MapControl(&m_prePost, idPrePost);
        SetControlTip(&m_prePost, LoadUiString(kStrPreFader));
        m_prePost.SetName(AuxText(kStrAuxPreFaderName, m_bus).toStdString());
        m_prePost.SetOwner(this);
        m_prePost.SetId(idPrePost);
        m_prePost.SetRange(0, 1);
        // Controller -1, because the switch acts on the loop directly and has no bus controller;
        // ListRecordableControls leaves it out for the same reason.
        m_prePost.SetIdentity(m_trackNumber, -1, channel);
        m_prePost.SetFont(m_font, false);
        // Shows the loop's state with kShow alone, so that building the strip neither writes to
        // the loop nor marks the document modified. Without a loop it reads Post.
        SetPrePost(m_loop && !static_cast<CAudFxLoop*>(m_loop)->IsPostFader() ? 1 : 0, kShow);
        m_prePost.show();
    }
    if (HasReturn())
        setUpKnob(m_return, idReturnLevel, cursor.left + m_knobSlot + 42, kStrReturnLevel, kStrAuxReturnLevelName, 92, 0);
    m_width = 2 * half + 6;
    cursor.top += kAuxKnob + 2;
    // Like setUpKnob, takes its row from cursor.top at the time of the call. Value and default are
    // both 64, the fallback ChaseAutomation uses for the balances.
    auto setUpBalance = [&](CConsolePanFader& pan, int id, int x, int tip, int name, int controller) {
        if (!pan.Create(this, CRect(x, cursor.top, x + half, cursor.top + 16), id))
            return;
        pan.Setup(0, 127, 0, 0, 127, 0, face, QString());
        pan.SetDefaultValue(64);
        pan.SetFineStep(127.f / 128.f);
        MapControl(&pan, id);
        SetControlTip(&pan, LoadUiString(tip));
        pan.SetName(AuxText(name, m_bus).toStdString());
        pan.SetOwner(this);
        pan.SetId(id);
        SetFullRange(&pan);
        pan.SetIdentity(m_trackNumber, controller, channel);
        pan.SetValue(64, 0);
        pan.show();
    };
    if (HasSendBalance())
        setUpBalance(m_sendBalance, idSendBalance, cursor.left, kStrSendBalance, kStrAuxSendBalanceName, 96);
    // Keeps to the right half even when the bus has no send balance, so it stays under the return
    // knob.
    if (HasReturnBalance())
        setUpBalance(m_returnBalance, idReturnBalance, cursor.left + half, kStrReturnBalance, kStrAuxReturnBalanceName, 93);
    if (!(m_flags & 0x08) && !(m_flags & 0x10))
        cursor.top += 16;
    cursor.top += 3;
    if (HasOutput()) {
        if (m_output.Create(QString(), 0, CRect(cursor.left, cursor.top, cursor.left + m_width - 6, cursor.top + menuHeight),
                            this, idOutput)) {
            m_output.SetFont(m_font, false);
            m_output.SetToolTipPrefix(LoadUiString(kStrOutputTo));
            MapControl(&m_output, idOutput);
            const IPlayTransport& transport = Transport();
            const int outputs = transport.GetAudioPortCount();
            // Audio outputs have negative port numbers: three outputs give the entries -3, -2 and
            // -1, and none gives an empty menu. The port is stored as item data because SetOutput
            // works with it and not with the menu position.
            for (int port = -outputs; port <= -1; ++port) {
                int pos = m_output.AddItem(MF_STRING, QString::fromStdString(transport.GetPortName(port)));
                m_output.SetItemData(pos, port);
            }
            if (m_loop)
                m_output.SelectByData(transport.AudioChannelToPort(static_cast<CAudFxLoop*>(m_loop)->GetOutputChannel()));
            if (m_view)
                m_output.SetBackground(m_view->GetStripBackground(2, &m_output));
            m_output.show();
        }
        cursor.top += menuHeight;
    }
    // The chain holds at least the name and the pre/post switch, so entry 1 and back() exist.
    // Entry 1 is the first control after the name.
    std::vector<QWidget*> chain = FocusChain();
    m_firstFocus = chain.size() > 1 ? chain[1] : &m_prePost;
    m_lastFocus = chain.back();
    m_rect = CRect(m_rect.left, m_rect.top, m_rect.left + m_width, cursor.top + 3);
    CSeq* song = GetSong();
    const int32_t now = song ? song->GetNow() : 0;
    // Sets the chase to Now, then forces one pass so that the new controls take the track's
    // values, or the defaults where it has none.
    m_chase.SetLastTime(now);
    ChaseAutomation(now, true);
    return true;
}

// Tab order, built anew at each call so that it matches the current flags. With flags 0x02 and no
// bin it gives name, pre/post, return, return balance and output.
std::vector<QWidget*> CAuxStrip::FocusChain()
{
    std::vector<QWidget*> chain{&m_nameDisplay};
    if (m_bin)
        chain.push_back(m_bin);
    if (HasSend())
        chain.push_back(&m_send);
    if (HasSendBalance())
        chain.push_back(&m_sendBalance);
    chain.push_back(&m_prePost);
    if (HasReturn())
        chain.push_back(&m_return);
    if (HasReturnBalance())
        chain.push_back(&m_returnBalance);
    if (HasOutput())
        chain.push_back(&m_output);
    return chain;
}

bool CAuxStrip::FocusNext(int controlId)
{
    return MoveFocusAlong(FocusChain(), controlId, true);
}

bool CAuxStrip::FocusPrev(int controlId)
{
    return MoveFocusAlong(FocusChain(), controlId, false);
}

// Places the controls again from m_layoutCursor, the rectangle CreateControls started from. Before
// the controls exist only the base part moves.
void CAuxStrip::MoveTo(int x, int y, bool relayout)
{
    CStrip::MoveTo(x, y, relayout);
    if (!m_created)
        return;
    const int d = m_layoutCursor.left;
    int e = m_layoutCursor.bottom;
    if (m_bin) {
        m_bin->move(d, e);
        e += kAuxBinRow;
    }
    const int half = m_knobSlot / 2 + 38;
    m_send.move(d + 4, e);
    m_prePost.move(d + half - m_prePost.width() / 2, e + 8);
    m_return.move(d + m_knobSlot + 42, e);
    m_sendBalance.move(d, e + 32);
    m_returnBalance.move(d + half, e + 32);
    const bool balanceRow = !(m_flags & 0x08) && !(m_flags & 0x10);
    m_output.move(d, e + 32 + (balanceRow ? 16 : 0) + 3);
    if (relayout)
        FitNameWidth();
}

// Works from the present width of m_rect, not from m_width, so the controls follow a strip whose
// rectangle has changed. A width of 118 gives a bin and an output menu of 112.
void CAuxStrip::FitNameWidth()
{
    CStrip::FitNameWidth();
    if (!m_created)
        return;
    const int w = m_rect.Width();
    if (m_bin)
        m_bin->resize(w - 6, kAuxBinHeight);
    m_sendBalance.resize(w / 2, m_sendBalance.height());
    m_returnBalance.resize(w / 2 - 3, m_returnBalance.height());
    m_output.resize(w - 6, m_output.height());
}

void CAuxStrip::SetColor(COLORREF color)
{
    CStrip::SetColor(color);
    if (m_created) {
        // The qualified call selects CMFC_Knob2's own SetColor, whatever a class nearer to the
        // knob declares.
        m_send.CMFC_Knob2::SetColor(color);
        m_return.CMFC_Knob2::SetColor(color);
    }
    update();
}

// Gives the controls the new track but keeps each one's controller and channel, because the bus
// does not change with the track. With no song or a negative number the chase is reset to no
// track, and ChaseAutomation then takes its path without one.
void CAuxStrip::SetTrack(int trackNumber)
{
    m_trackNumber = trackNumber;
    m_track = nullptr;
    CStrip::SetTrack(trackNumber);
    for (CConsoleControl* c : std::initializer_list<CConsoleControl*>{&m_send, &m_return, &m_sendBalance,
                                                                      &m_returnBalance, &m_prePost})
        c->SetIdentity(trackNumber, c->GetRecordedController(), c->GetRecordedChannel());
    // Not ResetChase, which attaches the track again through this.
    CSeq* song = GetSong();
    m_chase.Reset(song && trackNumber >= 0 ? song->GetTrack(trackNumber) : nullptr);
}

// The output menu is locked while playing. OnPlayStop is what unlocks it, so the two have to stay
// paired.
void CAuxStrip::OnPlayStart()
{
    CStrip::OnPlayStart();
    m_output.setEnabled(false);
}

void CAuxStrip::OnPlayStop()
{
    CStrip::OnPlayStop();
    m_output.setEnabled(true);
}

// Returns the member even when the flags leave that control out, so callers check presence first,
// as OnCommand does. The output menu is not among the ids and gives null.
CConsoleControl* CAuxStrip::GetControl(int id)
{
    switch (id) {
    case idSendLevel: return &m_send;
    case idReturnLevel: return &m_return;
    case idSendBalance: return &m_sendBalance;
    case idReturnBalance: return &m_returnBalance;
    case idPrePost: return &m_prePost;
    default: return nullptr;
    }
}

void CAuxStrip::ListRecordableControls(std::vector<CConsoleControl*>& out)
{
    if (HasSend())
        out.push_back(&m_send);
    if (HasSendBalance())
        out.push_back(&m_sendBalance);
    if (HasReturn())
        out.push_back(&m_return);
    if (HasReturnBalance())
        out.push_back(&m_returnBalance);
}

void CAuxStrip::ListControls(std::vector<CConsoleControl*>& out)
{
    out.push_back(&m_prePost);
    ListRecordableControls(out);
}

// Also sets the lower edge of m_rect to the height it returns, so a call changes the strip and is
// not a plain query.
int CAuxStrip::GetNameHeight()
{
    int h = CStrip::GetNameHeight() + (m_bin ? kAuxBinRow : 0);
    m_rect.bottom = m_rect.top + h;
    return h;
}

// The control already stands at its value, so kApply is enough. With fromUser false the value is
// sent and displayed, but neither recorded nor passed to the control's group from here.
void CAuxStrip::ApplyContinuous(CConsoleControl* control, int id, bool fromUser)
{
    const float value = control->GetValue();
    if (fromUser) {
        // With Ctrl held OnValueChanged is skipped, so the record point and the group notice are
        // made by hand here.
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
            CSeq* song = GetSong();
            if (IsRecordingConsole())
                control->AddRecordPoint(song ? song->GetNow() : 0, value);
            NotifyControlGroup(control);
        } else {
            control->OnValueChanged(value);
        }
    }
    switch (id) {
    case idSendLevel: SetSendLevel(value, kApply, control, true); break;
    case idReturnLevel: SetReturnLevel(value, kApply, control, true); break;
    case idSendBalance: SetSendBalance(value, kApply, control, true); break;
    case idReturnBalance: SetReturnBalance(value, kApply, control, true); break;
    default: break;
    }
    ShowValueOfControl(control, id);
}

// The id passed in is ignored and looked up from the widget. Name and bin get the first chance; a
// level or balance that the flags leave out ends in false, as if unknown.
bool CAuxStrip::OnCommand(int /*id*/, int code, QWidget* ctrl)
{
    const int id = static_cast<int>(LookupControlId(ctrl));
    if (OnNameNotify(static_cast<int>(id), code) || OnBinNotify(ctrl, code))
        return true;
    const bool present = (id == idSendLevel && HasSend()) || (id == idReturnLevel && HasReturn()) ||
                         (id == idSendBalance && HasSendBalance()) || (id == idReturnBalance && HasReturnBalance());
    if (present) {
        CConsoleControl* control = GetControl(id);
        const bool knob = id == idSendLevel || id == idReturnLevel;
        if (OnContinuousNotify(code, control, id, !knob) && knob)
            ApplyContinuous(control, id, false);
        return true;
    }
    if (id == idPrePost) {
        if (code == CGradientButton::kClicked) {
            // A Ctrl click skips OnValueChanged but still switches the loop.
            if (!(m_prePost.GetLastMouseFlags() & MK_CONTROL))
                m_prePost.OnValueChanged(static_cast<float>(m_prePost.GetCheck()));
            SetPrePost(m_prePost.GetCheck(), kApply);
        } else if (code == CGradientButton::kCheckChanged && m_prePost.GetValueSource() == 1) {
            SetPrePost(m_prePost.GetCheck(), kApply);
        }
        return true;
    }
    // Navigation keys on the menu count as handled but leave the output as it is.
    if (id == idOutput) {
        // The output choice needs a return to play on.
        if (code != CGradientButton::kNavKey && HasReturn() && HasOutput())
            SetOutput(m_output.GetSelData(), kApply);
        return true;
    }
    return false;
}

// Here neither the engine nor the control has the value yet, hence both flags. An absent control
// returns early and so never reaches OnValueChanged. The switch value is cut to a whole number, so
// 0.9 means Post.
void CAuxStrip::OnRemoteValue(CConsoleControl* control, float value, bool notify)
{
    switch (control->GetId()) {
    case idSendLevel:
        if (!HasSend())
            return;
        SetSendLevel(value, kApply | kShow, control, notify);
        break;
    case idReturnLevel:
        if (!HasReturn())
            return;
        SetReturnLevel(value, kApply | kShow, control, notify);
        break;
    case idSendBalance:
        if (!HasSendBalance())
            return;
        SetSendBalance(value, kApply | kShow, control, notify);
        break;
    case idReturnBalance:
        if (!HasReturnBalance())
            return;
        SetReturnBalance(value, kApply | kShow, control, notify);
        break;
    case idPrePost: SetPrePost(static_cast<int>(value), kApply | kShow); break;
    default: return;
    }
    control->OnValueChanged(value);
}

// The chase runs before the test of m_followAutomation, so its position keeps up even while the
// strip does not follow. Setters get kShow alone: values read from the track are shown, not sent
// or marked as edits.
void CAuxStrip::ChaseAutomation(int32_t time, bool force)
{
    const bool stopped = !Transport().IsRunning();
    // The order is shared with v and kDefaults: send level, send balance, return level, return
    // balance.
    const CTrackChase::SWanted wanted[4] = {{95, m_bus}, {96, m_bus}, {92, m_bus}, {93, m_bus}};
    int v[4];
    // Without a track all four values become -1, meaning nothing found. Unless forced, the
    // controls then stay as they are; a forced pass goes on to the defaults.
    const bool walked = m_trackNumber >= 0 ? m_chase.ChaseEach(time, force, stopped, wanted, v, 4)
                                           : (std::fill(v, v + 4, -1), true);
    if (!m_followAutomation || (!walked && !force))
        return;
    if (force) {
        static const int kDefaults[4] = {127, 64, 0, 64};
        FillChaseFallback(v, wanted, 4, kDefaults);
    }
    // Used as the notify argument, so the surface hears only of values that differ from the
    // control's. Controls being recorded are skipped below, or the track would pull them away from
    // the user's move.
    auto differs = [](const CConsoleControl& c, int value) { return c.GetValue() != static_cast<float>(value); };
    if (v[0] != -1 && HasSend() && !m_send.IsRecording())
        SetSendLevel(static_cast<float>(v[0]), kShow, &m_send, differs(m_send, v[0]));
    if (v[1] != -1 && HasSendBalance() && !m_sendBalance.IsRecording())
        SetSendBalance(static_cast<float>(v[1]), kShow, &m_sendBalance, differs(m_sendBalance, v[1]));
    if (v[2] != -1 && HasReturn() && !m_return.IsRecording())
        SetReturnLevel(static_cast<float>(v[2]), kShow, &m_return, differs(m_return, v[2]));
    if (v[3] != -1 && HasReturnBalance() && !m_returnBalance.IsRecording())
        SetReturnBalance(static_cast<float>(v[3]), kShow, &m_returnBalance, differs(m_returnBalance, v[3]));
}

// Without a target stream nothing is written. The pre/post switch and the output are settings of
// the loop, not controllers, and take no part.
void CAuxStrip::TakeSnapshot(CDuperSwapper* swapper, CSelection* /*selection*/, int time, CSet<CStream*>* copies)
{
    const SControllerAt at[4] = {{95, m_bus}, {92, m_bus}, {96, m_bus}, {93, m_bus}};
    CStream* target = BusSnapshotTarget(swapper, copies, m_trackNumber, time, at, 4);
    if (!target)
        return;
    if (HasSend())
        m_send.WriteValueAt(time, target);
    if (HasSendBalance())
        m_sendBalance.WriteValueAt(time, target);
    if (HasReturn())
        m_return.WriteValueAt(time, target);
    if (HasReturnBalance())
        m_returnBalance.WriteValueAt(time, target);
}

void CAuxStrip::OnUpdate(CView* /*sender*/, int hint, intptr_t arg)
{
    OnCommonHint(hint, arg);
}

// Levels are shown as gain, balances as plain values under their controller number. Without a view
// there is nowhere to show them.
void CAuxStrip::ShowValueOfControl(CConsoleControl* control, int id)
{
    if (!m_view)
        return;
    if (id == idSendLevel || id == idReturnLevel)
        m_view->ShowControlGain(control);
    else
        m_view->ShowControlValue(control, id == idSendBalance ? 96 : 93, -1, -1);
}
