/*
 * Builds and runs the controls a track strip has whatever its kind, and keeps them in step with
 * the track. The setters for volume, pan, mute, solo and arm are the centre: clicks reach them
 * through OnButtonNotify, remote and group values through OnRemoteValue, document changes through
 * OnUpdate, and the flags say whether to write the track, the control or both. Applying mute, solo
 * or arm notifies the views with hintTracksChanged; the buttons are then only shown, not applied,
 * so no further round starts. A derived strip passes one cursor down through the Create helpers
 * before it lays out or resizes the sections.
 */
#include "views/console/TrackStrip.h"

#include "console/TrackMix.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/LiveSends.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "platform/ui/Controls.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "ui/ButtonPainting.h"
#include "ui/UiStrings.h"
#include "views/base/ViewHost.h"
#include "views/console/ConsoleView.h"
#include "views/console/StripSections.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// Ids for LoadUiString. The kStrTrack names go through TrackControlName, which fills in the track
// number; the others are used as they are, for tips and menu items.
enum ETrackStripString {
    kStrVolume = 17280, kStrPan = 17281, kStrNone = 17305, kStrRecordSource = 17306, kStrMidiOmni = 17318,
    kStrMidiCh = 17316, kStrMute = 17317, kStrTrackMute = 17297, kStrSolo = 17298, kStrTrackSolo = 17299,
    kStrArm = 17300, kStrTrackArm = 17301, kStrTrackPan = 17302, kStrTrackVolume = 17303, kStrSource = 17307,
};

// Items of the record-source menu carry their kind as data.
enum ESourceKind { kSourceNone = 0, kSourceAudio = 1, kSourceOmni = 2, kSourceChannel = 3 };

} // namespace

// The buttons are square and sized from the text: the larger of line height and character width
// plus 4, so a line height of 13 and a width of 6 give 17. Without a view the strip's own font is
// measured instead.
CTrackStrip::CTrackStrip(CConsoleView* view, int kind, int trackNumber) : CStrip(view, kind)
{
    m_trackNumber = trackNumber;
    QFontMetrics metrics(m_font);
    int lineHeight = view ? view->GetLineHeight() : metrics.height();
    int charWidth = view ? view->GetAverageCharWidth() : metrics.averageCharWidth();
    m_buttonSize = std::max(lineHeight, charWidth) + 4;
}

CTrackStrip::~CTrackStrip() = default;

bool CTrackStrip::IsTransportRunning() const
{
    return Transport().IsRunning();
}

// The record source cannot be chosen while the transport runs; OnPlayStop gives the menu back.
void CTrackStrip::OnPlayStart()
{
    CStrip::OnPlayStart();
    m_recordSource.setEnabled(false);
}

void CTrackStrip::OnPlayStop()
{
    m_recordSource.setEnabled(true);
}

void CTrackStrip::SetColor(COLORREF color)
{
    CStrip::SetColor(color);
    // The fader takes a colour only once the strip's controls exist; before that the base class
    // alone keeps it.
    if (m_created)
        m_volume.CMFC_Fader::SetColor(color);
    update();
}

// m_trackNumber counts from 0 while the user counts from 1, so track 0 turns "Track %d Mute" into
// "Track 1 Mute".
QString CTrackStrip::TrackControlName(int stringId) const
{
    return LoadUiString(stringId).replace("%d", QString::number(m_trackNumber + 1));
}

// The base class must make its controls first, because m_layoutCursor then tells where the name
// row ends and the bin starts. On failure cursor is left untouched and no bin is made.
bool CTrackStrip::CreateNameAndBin(bool withName, IFxChain* chain, CRect& cursor)
{
    if (!CStrip::CreateControls(withName))
        return false;
    cursor = m_layoutCursor;
    cursor.top = cursor.bottom;
    m_binSection = std::make_unique<CPatchSection>(CreateBin(chain, 0), 60, -1);
    m_binSection->MoveTo(cursor.left, cursor.top);
    m_binSection->Show();
    cursor.top += m_binSection->GetRect().Height();
    return true;
}

// Makes mute, solo and arm from one table, so that all three get the same set-up, then hands them
// to the section that places them. Needs m_rect and cursor to be set, and may widen the strip.
void CTrackStrip::CreateTrackButtons(CRect& cursor, int channel)
{
    CTrack* track = GetTrack();
    const bool archived = track && track->IsArchived();
    struct ButtonSetUp {
        CConsoleButton* button;
        int id;
        QString text;
        int tip, name;
    } const buttons[] = {{&m_mute, idMute, archived ? "A" : "M", kStrMute, kStrTrackMute},
                         {&m_solo, idSolo, "S", kStrSolo, kStrTrackSolo},
                         {&m_arm, idArm, "R", kStrArm, kStrTrackArm}};
    for (const ButtonSetUp& b : buttons) {
        // The empty rectangle is enough here, since the button section made below gives the
        // buttons their places. A button that fails to be created is skipped and the others still
        // get made.
        if (!b.button->Create(b.text, static_cast<unsigned>(BS_AUTOCHECKBOX) | WS_BORDER, CRect(), this, b.id))
            continue;
        MapControl(b.button, b.id);
        SetControlTip(b.button, LoadUiString(b.tip));
        b.button->SetName(TrackControlName(b.name).toStdString());
        b.button->SetOwner(this);
        b.button->SetId(b.id);
        b.button->SetRange(0, 1);
        b.button->SetIdentity(m_trackNumber, -1, channel);
        b.button->SetFont(m_font, false);
    }
    // Only shown, not applied: building a strip must not write to the track or notify the views.
    if (track) {
        SetMute(track->IsMuted() ? 1 : 0, kShow);
        SetSolo(track->IsSoloed() ? 1 : 0, kShow);
    }
    m_buttonSection = std::make_unique<CMuteSoloArmSection>(&m_mute, &m_solo, &m_arm, m_buttonSize, m_buttonSize);
    m_buttonSection->MoveTo(cursor.left, cursor.top);
    m_buttonSection->Show();
    if (m_view) {
        m_mute.SetBackground(m_view->GetStripBackground(0, &m_mute), m_view->GetStripBackground(4, &m_mute));
        m_solo.SetBackground(m_view->GetStripBackground(0, &m_solo), m_view->GetStripBackground(6, &m_solo));
        m_arm.SetBackground(m_view->GetStripBackground(0, &m_arm), m_view->GetStripBackground(7, &m_arm));
    }
    // The strip grows when the buttons need more room than its width less a margin of 6. With a
    // strip 62 wide and a section of 60, 60 is more than 56, so the strip becomes 66 wide.
    if (m_buttonSection->GetRect().Width() > m_rect.Width() - 6)
        m_rect.right = m_rect.left + m_buttonSection->GetRect().Width() + 6;
    cursor.top += m_buttonSection->GetRect().Height() + 2;
}

// Pan runs from 0 to 127 with 64 as its default. The cursor moves down by the slider's 16 and a
// gap of 4 even if the slider could not be made, so what follows keeps its place.
void CTrackStrip::CreatePanSlider(CRect& cursor, int channel)
{
    if (m_pan.Create(this, CRect(cursor.left, cursor.top, cursor.left + 60, cursor.top + 16), idPan)) {
        m_pan.Setup(0, 127, 0, 0, 127, 0, GetSysColor(COLOR_BTNFACE), QString());
        m_pan.SetDefaultValue(64);
        m_pan.SetFineStep(127.f / 128.f);
        MapControl(&m_pan, idPan);
        SetControlTip(&m_pan, LoadUiString(kStrPan));
        m_pan.SetName(TrackControlName(kStrTrackPan).toStdString());
        m_pan.SetOwner(this);
        m_pan.SetId(idPan);
        SetFullRange(&m_pan);
        m_pan.SetIdentity(m_trackNumber, kMixPan, channel);
    }
    cursor.top += 16 + 4;
}

// The fader is made without a place or size; the caller has to lay it out. Its identity ties it to
// the track number, the volume controller and the channel.
bool CTrackStrip::CreateVolumeFader(int channel)
{
    if (!m_volume.Create(this, CRect(), idVolume))
        return false;
    m_volume.CMFC_Fader::SetColor(GetSysColor(COLOR_BTNFACE));
    m_volume.SetDefaultValue(127);
    SetFullRange(&m_volume);
    MapControl(&m_volume, idVolume);
    SetControlTip(&m_volume, LoadUiString(kStrVolume));
    m_volume.SetName(TrackControlName(kStrTrackVolume).toStdString());
    m_volume.SetOwner(this);
    m_volume.SetId(idVolume);
    m_volume.SetIdentity(m_trackNumber, kMixVolume, channel);
    return true;
}

void CTrackStrip::CreateRecordSourceMenu(CRect& cursor, int height)
{
    if (m_recordSource.Create(QString(), 0, CRect(cursor.left, cursor.top, cursor.left + 60, cursor.top + height), this,
                              idRecordSource)) {
        m_recordSource.SetFont(m_font, false);
        m_recordSource.SetToolTipPrefix(LoadUiString(kStrSource));
        MapControl(&m_recordSource, idRecordSource);
        // The items must be in the menu before ShowRecordSource runs, because it selects them by
        // position.
        FillRecordSourceMenu();
        ShowRecordSource();
        // A strip can be built while the transport is already running, so the state OnPlayStart
        // would set is set here as well.
        if (IsTransportRunning())
            m_recordSource.setEnabled(false);
    }
    cursor.top += height;
}

// The last chase time is set to Now before chasing, so HasControllerBefore afterwards looks only
// at controllers that come later than this point. Without a song the chase is made at 0.
void CTrackStrip::ChaseFromNow()
{
    CSeq* song = GetSong();
    const int32_t now = song ? song->GetNow() : 0;
    m_chase.SetLastTime(now);
    ChaseAutomation(now, true);
}

// The base class moves first, as left and top are read from the layout cursor afterwards. When the
// result is false, left and top have not been set and must not be used.
bool CTrackStrip::MoveNameAndBin(int x, int y, bool relayout, int& left, int& top)
{
    CStrip::MoveTo(x, y, relayout);
    if (!m_created)
        return false;
    left = m_layoutCursor.left;
    top = m_layoutCursor.bottom;
    if (m_binSection) {
        m_binSection->MoveTo(left, top);
        top += m_binSection->GetRect().Height();
    }
    return true;
}

// Works upwards from mainTop and needs both sections to exist. The pan slider takes 16 and a gap
// of 2 above the main section. With mainTop at 200 it goes to 182, and buttons 17 high go to 182 -
// 2 - 17 = 163.
void CTrackStrip::PlaceMainPanAndButtons(int left, int mainTop)
{
    m_mainSection->MoveTo(left, mainTop);
    const int panTop = mainTop - 18;
    m_pan.move(left, panTop);
    m_buttonSection->MoveTo(left, panTop - 2 - m_buttonSection->GetRect().Height());
}

void CTrackStrip::FitTrackControls(int width)
{
    m_pan.resize(width, m_pan.height());
    m_mainSection->SetWidth(width);
    m_buttonSection->SetWidth(width);
}

// Besides returning the height, this sets the bottom of the strip's rectangle to fit the name row
// and bin, so calling it changes the strip.
int CTrackStrip::GetNameHeight()
{
    int h = CStrip::GetNameHeight() + (m_binSection ? m_binSection->GetRect().Height() : 0);
    m_rect.bottom = m_rect.top + h;
    return h;
}

bool CTrackStrip::FocusNext(int controlId)
{
    return MoveFocusAlong(FocusChain(), controlId, true);
}

bool CTrackStrip::FocusPrev(int controlId)
{
    return MoveFocusAlong(FocusChain(), controlId, false);
}

// The button has already changed its check when this runs, so mute and solo are applied without
// being shown again. Arm is shown too, since SetRecordArm may put the button back. The group is
// told last, after the track has the new state.
void CTrackStrip::OnButtonClick(int id, CConsoleButton* button, bool tellGroup)
{
    const int s = button->GetCheck();
    if (id == idMute)
        SetMute(s, kApply);
    else if (id == idSolo)
        SetSolo(s, kApply);
    else if (id == idArm)
        SetRecordArm(s, kApply | kShow, true);
    else
        ApplyOtherButton(id, s);
    if (tellGroup)
        button->OnValueChanged(static_cast<float>(s));
}

// Takes a value from outside the strip, applies and shows it, then passes it on through
// OnValueChanged. An id not listed here leaves before that last step. Switch values are cut to
// whole numbers, so 0.9 counts as off and 1 as on.
void CTrackStrip::OnRemoteValue(CConsoleControl* control, float value, bool notify)
{
    switch (control->GetId()) {
    case idMute: {
        // The mute of an archived track stays as it is, whatever a remote message or group says.
        CTrack* track = GetTrack();
        // Leaves the whole method, so the refused value is not passed on through OnValueChanged
        // either.
        if (track && track->IsArchived())
            return;
        SetMute(static_cast<int>(value), kApply | kShow);
        break;
    }
    case idSolo: SetSolo(static_cast<int>(value), kApply | kShow); break;
    case idVolume: SetVolume(value, kApply | kShow, control, notify); break;
    case idPan: SetPan(value, kApply | kShow, control, notify); break;
    case idArm: SetRecordArm(static_cast<int>(value), kApply | kShow, true); break;
    default: return;
    }
    control->OnValueChanged(value);
}

// Hints are offered in turn: first the track's own, then the ones common to strips, and only what
// is left gets here. OnOtherHint may receive a null track, while OnTrackChanged is called only
// with a real one.
void CTrackStrip::OnUpdate(CView* /*sender*/, int hint, intptr_t arg)
{
    if (OnTrackHint(hint) || OnCommonHint(hint, arg))
        return;
    CTrack* track = GetTrack();
    if (hint != hintTracksChanged) {
        OnOtherHint(hint, track);
    } else if (track) {
        ShowRecordSource();
        OnTrackChanged(*track);
        ShowTrackButtons(track);
    }
}

void CTrackStrip::ApplyVolumeAndPanAtStart(int time)
{
    // At other times nothing is written here. The fader and slider are the source of the values,
    // and passing them as changed controls also sends the surface its feedback.
    if (time == 0) {
        SetVolume(m_volume.GetValue(), kApply, &m_volume, true);
        SetPan(m_pan.GetValue(), kApply, &m_pan, true);
    }
}

bool CTrackStrip::ShowSection(int section, int mode)
{
    return ShowBinSection(m_binSection.get(), section, mode, true);
}

// Answers true even when nothing was shown, since the hint has then still been dealt with and
// OnUpdate must not pass it on.
bool CTrackStrip::OnTrackHint(int hint)
{
    CTrack* track = GetTrack();
    switch (hint) {
    case hintTrackName:
        if (track)
            SetName(QString::fromUtf8(track->GetName()));
        return true;
    case hintTrackVolPan: {
        // While the transport runs, stored values must not overwrite what the automation shows on
        // the controls.
        if (!track || IsTransportRunning())
            return true;
        CSeq* song = GetSong();
        int32_t now = song ? song->GetNow() : 0;
        // A stored volume of -1 means the track has none. The stored value also gives way to a
        // fader that is recording and to a volume controller found between the last chase and Now;
        // pan below follows the same three tests.
        if (track->GetVolume() != -1 && !m_volume.IsRecording() && !HasControllerBefore(now, kMixVolume))
            SetVolume(static_cast<float>(track->GetVolume()), kShow, &m_volume, true);
        if (track->GetPan() != -1 && !m_pan.IsRecording() && !HasControllerBefore(now, kMixPan))
            SetPan(static_cast<float>(track->GetPan()), kShow, &m_pan, true);
        return true;
    }
    default: return false;
    }
}

// Needs a track that is not null. A button that is recording keeps the state the user gave it.
void CTrackStrip::ShowTrackButtons(CTrack* track)
{
    if (!m_solo.IsRecording())
        SetSolo(track->IsSoloed() ? 1 : 0, kShow);
    if (!m_mute.IsRecording()) {
        m_mute.SetWindowText(track->IsArchived() ? "A" : "M");
        SetMute(track->IsMuted() ? 1 : 0, kShow);
    }
    // Although no kApply is passed, this is more than drawing: SetRecordArm also updates m_armed,
    // and a change there can start or end input monitoring and calls OnArmChanged.
    if (!m_arm.IsRecording())
        SetRecordArm(track->IsRecordArmed() ? 1 : 0, kShow, true);
}

void CTrackStrip::OnButtonNotify(int code, int id, CConsoleButton* button)
{
    if (code == CGradientButton::kRightClicked) {
        OnControlRightClick(button, true);
    } else if (code == CGradientButton::kClicked) {
        // Ctrl held during the click makes tellGroup false, so only this strip's button changes.
        OnButtonClick(id, button, !(button->GetLastMouseFlags() & MK_CONTROL));
    } else if (code == CGradientButton::kCheckChanged && button->GetValueSource() == 1) {
        // The check was changed by a remote or a group, so tellGroup is false and the change is
        // not sent round the group again.
        CTrack* track = GetTrack();
        if (id != idMute || !track || !track->IsArchived())
            OnButtonClick(id, button, false);
    }
}

CConsoleControl* CTrackStrip::GetControl(int id)
{
    switch (id) {
    case idMute: return &m_mute;
    case idSolo: return &m_solo;
    case idVolume: return &m_volume;
    case idPan: return &m_pan;
    case idArm: return &m_arm;
    default: return nullptr;
    }
}

void CTrackStrip::ListRecordableControls(std::vector<CConsoleControl*>& out)
{
    out.push_back(&m_pan);
    out.push_back(&m_volume);
}

// The recordable controls come from the virtual method, so a kind that overrides
// ListRecordableControls has its additions listed here too.
void CTrackStrip::ListControls(std::vector<CConsoleControl*>& out)
{
    out.push_back(&m_mute);
    out.push_back(&m_solo);
    out.push_back(&m_arm);
    ListRecordableControls(out);
}

// The flags and the control are independent: a call may apply, show, send feedback or do any mix
// of these. Feedback needs both a control and changed. The tip is renewed on every call, as a gain
// on an audio strip and as the event value on other kinds.
void CTrackStrip::SetVolume(float value, int flags, CConsoleControl* control, bool changed)
{
    if (flags & kApply)
        ApplyVolumeOrPan(m_view ? m_view->CView::GetDocument() : nullptr, m_view, GetTrack(), kMixVolume, value);
    if (flags & kShow)
        m_volume.SetValue(value, 0);
    if (control && changed)
        SendSurfaceFeedback(control);
    QString text = m_kind == kAudioTrack ? CConsoleView::FormatGain(CConsoleView::ValueToGain(&m_volume, value))
                                         : QString::number(ConsoleEventValue(value));
    SetControlTip(&m_volume, LoadUiString(kStrVolume) + " = " + text);
}

void CTrackStrip::SetPan(float value, int flags, CConsoleControl* control, bool changed)
{
    if (flags & kApply)
        ApplyVolumeOrPan(m_view ? m_view->CView::GetDocument() : nullptr, m_view, GetTrack(), kMixPan, value);
    if (flags & kShow)
        m_pan.SetValue(value, 0);
    if (control && changed)
        SendSurfaceFeedback(control);
    SetControlTip(&m_pan, LoadUiString(kStrPan) + " = " + QString::number(ConsoleEventValue(value)));
}

// Applying does not test for an archived track; OnRemoteValue and OnButtonNotify do that before
// they call, and a new caller has to do the same.
void CTrackStrip::SetMute(int value, int flags)
{
    CTrack* track = GetTrack();
    if ((flags & kApply) && track) {
        track->SetMute(value != 0);
        LiveSendsOf(track).SendTrackState(track);
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTracksChanged, m_trackNumber);
    }
    if (flags & kShow) {
        bool archived = track && track->IsArchived();
        // An archived track shows its button pressed and disabled whatever value was passed, which
        // also keeps the user from clicking it.
        m_mute.SetValue(archived ? 1.f : static_cast<float>(value), 0);
        m_mute.setEnabled(!archived);
    }
}

void CTrackStrip::SetSolo(int value, int flags)
{
    CTrack* track = GetTrack();
    if ((flags & kApply) && track) {
        track->SetSolo(value != 0);
        // A solo decides whether the other tracks are heard, so the states of all tracks are sent,
        // where mute sends just its own.
        LiveSendsOf(track).SendAllTrackStates(track->GetSeq());
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTracksChanged, m_trackNumber);
    }
    if (flags & kShow)
        m_solo.SetValue(static_cast<float>(value), 0);
}

// Arming cannot change while the transport runs: the button goes back to m_armed and neither the
// track nor the monitor is touched. Otherwise m_armed follows value whatever the flags are, even
// when there is no track.
void CTrackStrip::SetRecordArm(int value, int flags, bool /*fromUser*/)
{
    if (IsTransportRunning()) {
        m_arm.SetValue(m_armed ? 1.f : 0.f, 0);
        return;
    }
    CTrack* track = GetTrack();
    if ((flags & kApply) && track) {
        track->SetRecordArmed(value != 0);
        LiveSendsOf(track).SendTrackState(track);
        if (m_view && m_view->CView::GetDocument())
            m_view->CView::GetDocument()->NotifyViews(m_view, hintTracksChanged, m_trackNumber);
        // The menu reads "none" although the track is now armed, so the source is read from the
        // track again.
        if (value && m_recordSource.GetSelData() == kSourceNone)
            ShowRecordSource();
    }
    if (flags & kShow)
        m_arm.SetValue(static_cast<float>(value), 0);
    // The old state is kept to act on real changes only. Repeating the same value asks for no
    // second monitor, and each release follows an earlier acquire.
    const bool was = m_armed;
    m_armed = value != 0;
    // An armed audio strip asks the console to monitor its input while the transport stands.
    if (m_kind == kAudioTrack && m_view && was != m_armed) {
        if (m_armed)
            m_view->AcquireInputMonitor();
        else
            m_view->ReleaseInputMonitor();
    }
    if (was != m_armed)
        OnArmChanged();
}

uint32_t CTrackStrip::GetMidiInputChannels() const
{
    return m_track ? m_track->GetMidiInputChannels() : 0;
}

// The order of the items is a contract with ShowRecordSource and OnRecordSourceChosen, which
// compute positions from it: none, the audio inputs, omni, then channels 1 to 16. With two inputs,
// none is 0, the inputs 1 and 2, omni 3, channel 1 is 4 and channel 16 is 19.
void CTrackStrip::FillRecordSourceMenu()
{
    // Audio inputs as record sources come with the audio track strip; a MIDI strip lists none.
    m_recordSource.SetToolTipPrefix(LoadUiString(kStrRecordSource));
    m_recordSource.ResetContent();
    int none = m_recordSource.AddItem(MF_STRING, LoadUiString(kStrNone));
    m_recordSource.SetItemData(none, kSourceNone);
    for (int input = 0; input < GetRecordInputCount(); ++input) {
        int pos = m_recordSource.AddItem(MF_STRING, QString::fromStdString(Transport().GetAudioInputDescription(input)));
        m_recordSource.SetItemData(pos, kSourceAudio);
    }
    int omni = m_recordSource.AddItem(MF_STRING, LoadUiString(kStrMidiOmni));
    m_recordSource.SetItemData(omni, kSourceOmni);
    for (int ch = 1; ch <= 16; ++ch) {
        int pos = m_recordSource.AddItem(MF_STRING,
                                         LoadUiString(kStrMidiCh) + " " + QString::number(ch));
        m_recordSource.SetItemData(pos, kSourceChannel);
    }
}

void CTrackStrip::ShowRecordSource()
{
    CTrack* track = GetTrack();
    const int inputs = GetRecordInputCount();
    if (!track) {
        m_recordSource.SelectByPosition(0);
        return;
    }
    // An audio input comes before any MIDI channels. It sits one below its position because "none"
    // takes position 0. If the menu lists no inputs, the MIDI channels decide instead.
    if (track->GetAudioInput() >= 0 && inputs > 0) {
        m_recordSource.SelectByPosition(track->GetAudioInput() + 1);
        return;
    }
    uint32_t mask = track->GetMidiInputChannels();
    if (mask & CTrack::AllMidiChannels) {
        m_recordSource.SelectByPosition(inputs + 1);
        return;
    }
    std::vector<int> channels;
    for (int c = 0; c < 16; ++c)
        if (mask & (1u << c))
            channels.push_back(c + 1);
    if (channels.empty()) {
        m_recordSource.SelectByPosition(0);
    } else if (channels.size() == 1) {
        // Channel 10 on a strip without audio inputs is at 0 + 1 + 10 = 11.
        m_recordSource.SelectByPosition(inputs + 1 + channels[0]);
    } else {
        // Several channels have no item of their own, so the button gets a text instead: bits 0
        // and 9 of the mask read as "1, 10".
        QString text = LoadUiString(kStrMidiCh);
        for (size_t i = 0; i < channels.size(); ++i)
            text += (i ? ", " : "") + QString::number(channels[i]);
        m_recordSource.SetText(text);
    }
}

// Writes the chosen item to the track, the reverse of ShowRecordSource. Audio and MIDI exclude
// each other, so each case clears the kind it does not set. Unknown item data changes nothing and
// notifies nobody.
void CTrackStrip::OnRecordSourceChosen()
{
    CTrack* track = GetTrack();
    if (!track)
        return;
    const int inputs = GetRecordInputCount();
    int p = m_recordSource.GetSelPosition();
    int d = m_recordSource.GetSelData();
    switch (d) {
    case kSourceNone:
        track->SetAudioInput(-1);
        track->SetMidiInputChannels(0, 0xFFFFFFFFu);
        m_arm.SetValue(track->IsRecordArmed() ? 1.f : 0.f, 0);
        break;
    case kSourceAudio:
        track->SetAudioInput(p - 1);
        track->SetMidiInputChannels(0, 0xFFFFFFFFu);
        break;
    case kSourceOmni:
        track->SetAudioInput(-1);
        track->SetMidiInputChannels(CTrack::AllMidiChannels, 0xFFFFFFFFu);
        break;
    case kSourceChannel:
        track->SetAudioInput(-1);
        // Channel 1 stands at inputs + 2 and is bit 0. With two inputs, channel 10 is at position
        // 13, and 13 - 2 - 2 gives bit 9.
        track->SetMidiInputChannels(1u << (p - inputs - 2), 0xFFFFFFFFu);
        break;
    default: return;
    }
    if (m_view && m_view->CView::GetDocument())
        m_view->CView::GetDocument()->NotifyViews(m_view, hintTracksChanged, m_trackNumber);
}

// Only a click inside the main section makes this strip the current one; clicks elsewhere on it
// are ignored here.
void CTrackStrip::OnLButtonDown(unsigned /*flags*/, QPoint pt)
{
    if (m_mainSection && m_mainSection->GetRect().PtInRect(pt.x(), pt.y()) && m_view)
        m_view->SetCurrentStrip(this);
}
