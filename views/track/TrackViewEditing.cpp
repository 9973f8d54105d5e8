// The track grid's cell editing: in-place editors, steps, toggles and the dialogs a cell opens,
// the record sources, the track selection, the cursor and the row commands.
#include "views/track/TrackView.h"

#include "editing/LiveSends.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "views/base/CmdUI.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/MoveTrack.h"
#include "editing/SelectionHolder.h"
#include "editing/TrackRows.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/CellPropEditCtrl.h"
#include "props/PropInt.h"
#include "props/PropPitchOfs.h"
#include "props/PropText.h"
#include "props/PropTimeOfs.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/track/TrackPropsDlg.h"
#include "views/track/TrackSourcesPropPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <algorithm>
#include <bit>
#include <climits>

namespace {

// Program-wide memory of the last cell edited, shared by every grid: the record-enable flag a
// track had when editing of its source cell began comes back once the source is set again.
const CTunemillDoc* g_lastDoc = nullptr;
int g_lastTrack = -1;
int g_lastKind = -1;
// EditCell reads this from the track only on reaching a source cell other than the last one
// edited, so a run of steps on one cell keeps the flag from before its first step.
bool g_armedAtSourceStart = false;

constexpr int kAudioTrackLimit = 4;  // audio tracks the engine plays at once
constexpr int kClockInternal = 0;
constexpr int kClockAudio = 3;

// Whether one more audio track may sound: the audio engine plays a fixed number at once.
bool CanActivateAudioTrack(const CTrack* track)
{
    // The track asked about is left out of the count, so the answer does not depend on its own
    // mute state. With three other unmuted audio tracks the result is true, with four it is false;
    // muted and archived tracks take no place.
    const auto& tracks = track->GetSeq()->GetTracks();
    int active = 0;
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const CTrack* t = tracks.GetValueAt(i);
        if (t != track && CTrack::IsAudioPort(t->GetPort()) && !t->IsMuted() && !t->IsArchived())
            ++active;
    }
    return active < kAudioTrackLimit;
}

} // namespace

bool CTrackView::IsTransportBusy() const
{
    const IPlayTransport& transport = ViewTransport(GetDocument());
    return transport.IsRunning() || transport.IsRecording();
}

void CTrackView::Warn(const QString& text)
{
    // The installed host shows the text when there is one; otherwise the plain message box does,
    // so a warning also works without a host.
    if (IViewHost* app = IViewHost::GetInstalled())
        app->WarningMessageText(text.toStdString());
    else
        ::WarningMessageText(text);
}

void CTrackView::NotifyTrack(int hint, int track, bool fromGrid)
{
    // With fromGrid set the grid goes out as the sender, and the callers invalidate the cells they
    // changed themselves. Without it no sender is named.
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(fromGrid ? this : nullptr, hint, track);
}

void CTrackView::RedrawTrackEverywhere(int track)
{
    InvalidateRow(track);
    if (m_clips)
        RedrawTrack(m_clips, track, hintTrackReplaced);
}

// On true the current row holds a track, and created tells whether this call made it. Callers use
// that to repaint the whole row, which had nothing in it before.
bool CTrackView::EnsureCurrentTrack(bool* created)
{
    // Cleared before any return, so the caller's flag is valid on the failure paths too.
    if (created)
        *created = false;
    CSeq* song = Song();
    CTunemillDoc* doc = GetDocument();
    if (!song || !doc)
        return false;
    const int current = GetCurrentTrack();
    if (song->GetTrack(current))
        return true;
    CTrack* track = CTrack::Create(song, current);
    if (!track) {
        Warn(QString::fromUtf8(GetResString(GetResourceModule(), 16408)));
        return false;
    }
    // The new track is unmuted and its output updated before the views hear of it, so they find it
    // in its final state.
    SetTrackMute(LiveSendsOf(track), *track, false);
    doc->UpdateTrackOutput(current);
    doc->NotifyViews(nullptr, hintTrackReplaced, current);
    if (created)
        *created = true;
    return true;
}

// The inverse of SetSource, giving one number for the source cell. A mask of several channels has
// no number of its own and gives 0, the same as no source, so EditCell checks for that case before
// it uses the value.
int CTrackView::SourceValueOf(const CTrack* track)
{
    if (!track)
        return 0;
    // An audio input takes precedence over the channel mask. Input 0 becomes 1, which leaves 0
    // free for no source.
    if (track->GetAudioInput() >= 0)
        return track->GetAudioInput() + 1;
    const uint32_t mask = track->GetMidiInputChannels();
    // Tested before the bits are counted, so that omni gives -1 and is not taken for a single
    // channel.
    if (mask & CTrack::AllMidiChannels)
        return -1;
    // The position of the one set bit gives the channel: bit 0 becomes -17, bit 9 becomes -8 and
    // bit 15 becomes -2.
    if (std::popcount(mask) == 1)
        return std::countr_zero(mask) - 17;
    return 0;
}

void CTrackView::UseAudioClock()
{
    CSeq* song = Song();
    // Only a stopped song on the internal clock is switched; any other clock setting stays as it
    // is, and so does the clock of a running song. The callers can therefore call this for each
    // audio port or input they set.
    if (!song || ViewTransport(GetDocument()).IsRunning() || song->GetClock() != kClockInternal)
        return;
    song->SetClock(kClockAudio);
    GetDocument()->SetModifiedFlag(true);
}

void CTrackView::SetSource(int number, int value)
{
    CSeq* song = Song();
    CTunemillDoc* doc = GetDocument();
    if (!song || !doc)
        return;
    CTrack* track = song->GetTrack(number);
    // Clearing the source of an empty row does nothing. Only a real source is worth making a track
    // for.
    if (value == 0) {
        if (track) {
            track->SetAudioInput(-1);
            track->SetMidiInputChannels(0, 0xFFFFFFFFu);
            doc->NotifyViews(nullptr, hintTracksChanged, number);
        }
        return;
    }
    // The same steps as in EnsureCurrentTrack, but for the given number, which need not be the
    // current track.
    if (!track) {
        track = CTrack::Create(song, number);
        if (!track) {
            Warn(QString::fromUtf8(GetResString(GetResourceModule(), 16408)));
            return;
        }
        SetTrackMute(LiveSendsOf(track), *track, false);
        doc->UpdateTrackOutput(number);
        doc->NotifyViews(nullptr, hintTrackReplaced, number);
    }
    if (value < 0) {
        // Undoes the coding of SourceValueOf: -17 sets bit 0, -8 sets bit 9 and -2 sets bit 15.
        // The clamp keeps the shift within 0..15 for values below -17.
        const uint32_t mask = value == -1 ? CTrack::AllMidiChannels : 1u << (std::clamp(value, -17, -2) + 17);
        track->SetMidiInputChannels(mask, 0xFFFFFFFFu);
        track->SetAudioInput(-1);
    } else {
        // A track records from one kind of source at a time, so each branch sets its own kind and
        // clears the other. Value 1 selects audio input 0.
        UseAudioClock();
        track->SetAudioInput(value - 1);
        track->SetMidiInputChannels(0, 0xFFFFFFFFu);
    }
    doc->NotifyViews(nullptr, hintTracksChanged, number);
}

void CTrackView::SetSourceOfCurrent(int value)
{
    SetSource(GetCurrentTrack(), value);
}

// Edits only the property, never the track: on true the caller must write the property's value
// back, on false it must leave the track alone. Enter opens the editor, other keys step the value,
// and a property that cannot step just beeps.
bool CTrackView::EditCellValue(int key, int typed, CProperty& prop)
{
    CSeq* song = Song();
    bool result = false;
    if (key == 13) {
        const int W = CharWidth(), R = RowHeight(), L = LineHeight();
        const TrackColumn& c = Columns[std::clamp(CurrentColumn, 0, kTrackColumnCount - 1)];
        // Column positions are in characters, counted from the first visible column and then
        // scaled to pixels. With Left 10, a first column at 4 and W = 6, x is 36.
        const int x = (c.Left - Columns[FirstColumn].Left) * W;
        const int y = (GetCurrentTrack() - FirstRow) * R;
        // Makes the editor about L + 4 pixels high and centres it in the row at any zoom. With L =
        // 16 and R = 16, grow is 2 and the box runs from y - 2 to y + 18; with R = 32 it is -6 and
        // the box runs from y + 6 to y + 26. Both are 20 high.
        const int grow = 2 - (R - L) / 2;
        const CRect cell(x + 2, y - grow, x + (c.Width + 1) * W - 2, y + R + grow);
        CCellPropEditCtrl editor(song, &prop);
        const QFont font = CInterfaceFont::Normal();
        result = editor.EditInPlace(this, cell, 0, typed, CCellPropEditCtrl::spinNone, &font, 1);
        // Tab and the arrows end the edit and move the cursor on.
        const int end = editor.GetEndKey();
        // The editor reports Windows key codes, while the grid's key handler takes Qt keys. Any
        // other end key leaves this at 0 and moves nothing.
        int qtKey = 0;
        switch (end) {
        case 9: qtKey = Qt::Key_Tab; break;
        case 37: qtKey = Qt::Key_Left; break;
        case 38: qtKey = Qt::Key_Up; break;
        case 39: qtKey = Qt::Key_Right; break;
        case 40: qtKey = Qt::Key_Down; break;
        default: break;
        }
        // Posted rather than sent, so the key arrives only after EditCell has stored the value.
        // Sent at once, it could move the cursor while the edited cell is still being handled. The
        // event queue owns and deletes the event.
        if (qtKey)
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, qtKey,
                                                            (QApplication::keyboardModifiers() & Qt::ShiftModifier)
                                                                ? Qt::ShiftModifier
                                                                : Qt::NoModifier));
    } else if (prop.CanStep()) {
        prop.Step(key, song);
        result = true;
    } else {
        MessageBeep();
    }
    // Covers the cells edited through a property; the toggle cells do not come through here and
    // are marked at the end of EditCell.
    if (result && GetDocument())
        GetDocument()->SetModifiedFlag(true);
    return result;
}

// Makes the track if the row is empty, sends plain Enter on some columns to a dialog, and
// otherwise edits by column. Value cells follow one pattern: load a property, let EditCellValue
// change it, store it in the track, then tell the other views.
bool CTrackView::EditCell(int key, int typed)
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = Song();
    if (!doc || !song)
        return false;
    const int current = GetCurrentTrack();
    const int kind = Columns[std::clamp(CurrentColumn, 0, kTrackColumnCount - 1)].Kind;
    // Must be worked out before the three globals are overwritten below, or every cell would count
    // as the same one.
    const bool sameCell = g_lastDoc == doc && g_lastTrack == current && g_lastKind == kind;
    g_lastDoc = doc;
    g_lastTrack = current;
    g_lastKind = kind;

    bool created = false;
    if (!EnsureCurrentTrack(&created))
        return false;
    // The row is painted at once, so that an editor opened by Enter lies over a row that already
    // shows the new track.
    if (created) {
        RedrawTrackEverywhere(current);
        repaint();
        // The first step on an empty row only makes the track.
        if (key != 13)
            return true;
    }
    CTrack* track = song->GetTrack(current);
    if (!track)
        return false;
    // Taken before the source changes, for the ColSource case to put back afterwards.
    if (kind == ColSource && !sameCell)
        g_armedAtSourceStart = track->IsRecordArmed();
    const bool audio = CTrack::IsAudioPort(track->GetPort());
    // Several channels cannot be shown as one source number, so they are edited in the sources
    // dialog.
    const bool manyChannels = std::popcount(track->GetMidiInputChannels()) > 1;

    // Enter alone opens a dialog for these columns. When a character was typed, the in-place
    // editor opens instead and starts with it.
    if (key == 13 && typed == 0) {
        if (kind == ColSource && manyChannels) {
            ShowTrackSourcesDlg(doc, current, this);
            return true;
        }
        if (kind == ColSource || kind == ColPort || kind == ColChannel || kind == ColBank || kind == ColPatch)
            return ShowTrackPropsDlg(kind);
    }

    bool changed = false;
    switch (kind) {
    case ColNumber:
        // ToggleTrackSelection takes a visible row and adds FirstRow again, hence the subtraction.
        ToggleTrackSelection(current - FirstRow, true);
        return true;
    case ColName: {
        CPropText prop(track->GetName(), UINT_MAX);
        if ((changed = EditCellValue(key, typed, prop))) {
            track->SetName(prop.m_text.c_str());
            NotifyTrack(hintTrackName, current, true);
        }
        break;
    }
    case ColMute:
        if (track->IsArchived())
            break;
        // The limit matters only when an audio track is about to be unmuted. Muting one and
        // unmuting a MIDI track are always let through.
        if (track->IsMuted() && audio && !CanActivateAudioTrack(track)) {
            Warn(QString::fromUtf8(GetResString(GetResourceModule(), 16980)).replace("%d", QString::number(kAudioTrackLimit)));
            break;
        }
        SetTrackMute(LiveSendsOf(track), *track, !track->IsMuted());
        NotifyTrack(hintTracksChanged, current, true);
        changed = true;
        break;
    case ColSource: {
        if (IsTransportBusy())
            return false;
        if (manyChannels) {
            ShowTrackSourcesDlg(doc, current, this);
            return true;
        }
        // The range runs from MIDI channel value -17 through -1 for omni and 0 for none up to the
        // last audio input. With two inputs it is -17..2.
        CPropInt prop(SourceValueOf(track), -17, ViewTransport(doc).GetAudioInputCount());
        if ((changed = EditCellValue(key, typed, prop))) {
            SetSourceOfCurrent(prop.m_value);
            // SetSource works by number, so the track is looked up again before it is used.
            track = song->GetTrack(current);
            // Each value that names a source puts back the flag from the start of the edit.
            // Stepping from one input through 0 to another therefore ends with the record flag the
            // track began with.
            if (track && (track->GetAudioInput() >= 0 || track->GetMidiInputChannels() != 0))
                SetTrackRecordArmed(LiveSendsOf(track), *track, g_armedAtSourceStart);
            NotifyTrack(hintTracksChanged, current, true);
            InvalidateCell(ColRecord);
        }
        break;
    }
    case ColKeyPlus: {
        // The key offset belongs to MIDI notes, so the cell refuses tracks on an audio port.
        if (audio) {
            MessageBeep();
            return false;
        }
        CPropPitchOfs prop(track->GetKeyPlus(), -127, 127);
        if ((changed = EditCellValue(key, typed, prop))) {
            SetTrackKeyPlus(LiveSendsOf(track), *track, prop.m_value);
            doc->UpdateTrackOutput(current);
            NotifyTrack(hintTrackKeyOffset, current, true);
        }
        break;
    }
    case ColVelPlus: {
        CPropInt prop(track->GetVelPlus(), -127, 127);
        if ((changed = EditCellValue(key, typed, prop))) {
            SetTrackVelPlus(LiveSendsOf(track), *track, prop.m_value);
            doc->UpdateTrackOutput(current);
        }
        break;
    }
    case ColTimePlus: {
        if (audio) {
            MessageBeep();
            return false;
        }
        CPropTimeOfs prop(track->GetTimeOffset(), INT_MIN, INT_MAX);
        if ((changed = EditCellValue(key, typed, prop)))
            track->SetTimePlus(prop.m_value);
        break;
    }
    case ColPort: {
        const bool busy = IsTransportBusy();
        if (busy && audio)
            return false;
        const IPlayTransport& transport = ViewTransport(GetDocument());
        const int midi = std::max(1, transport.GetMidiOutPortCount());
        // The cell shows the port plus one: MIDI port 0 is 1, and audio ports lie at 0 and below.
        // With two audio ports the lowest value is -1, stored as port -2. While the transport is
        // busy the lower limit is 1, so a MIDI track cannot become an audio track. The upper limit
        // is at least 1, so MIDI port 0 stays in range with no MIDI outputs.
        CPropInt prop(track->GetPort() + 1, busy ? 1 : 1 - transport.GetAudioPortCount(), midi);
        if ((changed = EditCellValue(key, typed, prop))) {
            const bool wasAudio = audio;
            track->SetPort(prop.m_value - 1);
            // The clips pane is redrawn only when the track changes between MIDI and audio, not
            // for a move between ports of one kind.
            if (CTrack::IsAudioPort(track->GetPort()) != wasAudio && m_clips)
                RedrawTrack(m_clips, current, hintTrackReplaced);
            doc->UpdateTrackOutput(current);
            if (CTrack::IsAudioPort(track->GetPort()))
                UseAudioClock();
            NotifyTrack(hintTrackOutput, current, true);
            InvalidateCell(ColPatch);
            InvalidateCell(ColBank);
        }
        break;
    }
    case ColChannel: {
        // Shown one higher than stored: entering 0 stores -1 and entering 16 stores 15.
        CPropInt prop(track->GetChannel() + 1, 0, 16);
        if ((changed = EditCellValue(key, typed, prop))) {
            track->SetChannel(prop.m_value - 1);
            doc->UpdateTrackOutput(current);
            NotifyTrack(hintTrackOutput, current, true);
            InvalidateCell(ColPort);
            InvalidateCell(ColPatch);
            InvalidateCell(ColBank);
        }
        break;
    }
    case ColBank: {
        // 16383 is the largest 14-bit MIDI bank number, 127 x 128 + 127; -1 lies just below the
        // valid banks.
        CPropInt prop(track->GetBank(), -1, 16383);
        if ((changed = EditCellValue(key, typed, prop))) {
            SetTrackBank(LiveSendsOf(track), *track, prop.m_value);
            NotifyTrack(hintTrackBank, current, true);
            InvalidateCell(ColPatch);
        }
        break;
    }
    case ColPatch: {
        CPropInt prop(track->GetPatch(), -1, 127);
        if ((changed = EditCellValue(key, typed, prop))) {
            SetTrackPatch(LiveSendsOf(track), *track, prop.m_value);
            NotifyTrack(hintTrackPatch, current, true);
        }
        break;
    }
    case ColVolume:
    case ColPan: {
        // Volume and pan have the same range and the same hint, so one case serves both and only
        // the getter and setter differ.
        const bool volume = kind == ColVolume;
        CPropInt prop(volume ? track->GetVolume() : track->GetPan(), -1, 127);
        if ((changed = EditCellValue(key, typed, prop))) {
            if (volume)
                SetTrackVolume(LiveSendsOf(track), *track, prop.m_value);
            else
                SetTrackPan(LiveSendsOf(track), *track, prop.m_value);
            NotifyTrack(hintTrackVolPan, current, true);
        }
        break;
    }
    case ColSize:
        MessageBeep();
        return false;
    case ColSolo:
        SetTrackSolo(LiveSendsOf(track), *track, !track->IsSoloed());
        NotifyTrack(hintTracksChanged, current, true);
        changed = true;
        break;
    case ColRecord:
        if (IsTransportBusy())
            return false;
        SetTrackRecordArmed(LiveSendsOf(track), *track, !track->IsRecordArmed());
        NotifyTrack(hintTracksChanged, current, true);
        InvalidateCell(ColSource);
        changed = true;
        break;
    default:
        return false;
    }
    // The toggles change the track without EditCellValue, so the document is marked as modified
    // here.
    if (changed && IsToggleColumn(kind))
        doc->SetModifiedFlag(true);
    InvalidateCell(kind);
    update();
    return changed;
}

// Copies the track's settings into the dialog, runs it, and writes them back only on OK. A track
// made for an empty row stays even when the dialog is cancelled.
bool CTrackView::ShowTrackPropsDlg(int kind)
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = Song();
    bool created = false;
    if (!doc || !song || !EnsureCurrentTrack(&created))
        return false;
    const int current = GetCurrentTrack();
    if (created)
        RedrawTrackEverywhere(current);
    CTrack* track = song->GetTrack(current);
    if (!track)
        return false;
    CTrackPropsDlg dlg(doc, track, this, kind, this);
    dlg.m_port = track->GetPort();
    dlg.m_channel = track->GetChannel();
    dlg.m_bank = track->GetBank();
    dlg.m_patch = track->GetPatch();
    dlg.m_keyPlus.m_value = track->GetKeyPlus();
    dlg.m_velPlus.m_value = track->GetVelPlus();
    dlg.m_pan.m_value = track->GetPan();
    dlg.m_volume.m_value = track->GetVolume();
    dlg.m_audioInput = track->GetAudioInput();
    dlg.m_midiChannels = track->GetMidiInputChannels();
    dlg.m_bankMethod = track->GetBankMethod();
    // Kept from before the dialog, to tell afterwards whether the track changed between MIDI and
    // audio.
    const int oldPort = track->GetPort();
    if (dlg.DoModal() != IDOK)
        return false;
    // The dialog may have run long; the track is looked up again.
    track = song->GetTrack(current);
    if (!track)
        return false;
    track->SetPort(dlg.m_port);
    track->SetChannel(dlg.m_channel);
    SetTrackBank(LiveSendsOf(track), *track, dlg.m_bank);
    SetTrackPatch(LiveSendsOf(track), *track, dlg.m_patch);
    SetTrackKeyPlus(LiveSendsOf(track), *track, dlg.m_keyPlus.m_value);
    SetTrackVelPlus(LiveSendsOf(track), *track, dlg.m_velPlus.m_value);
    SetTrackPan(LiveSendsOf(track), *track, dlg.m_pan.m_value);
    SetTrackVolume(LiveSendsOf(track), *track, dlg.m_volume.m_value);
    // The record source is left as it was while the song runs, though the other settings are still
    // applied. The kind of source chosen is written first, then the other one.
    if (!ViewTransport(GetDocument()).IsRunning()) {
        if (dlg.m_audioInput == -1) {
            track->SetMidiInputChannels(dlg.m_midiChannels, 0xFFFFFFFFu);
            track->SetAudioInput(-1);
        } else {
            track->SetAudioInput(dlg.m_audioInput);
            track->SetMidiInputChannels(dlg.m_midiChannels, 0xFFFFFFFFu);
        }
    }
    SetTrackBankMethod(LiveSendsOf(track), *track, dlg.m_bankMethod);
    // Called once after the setters, so the output is brought up to date with all the new values
    // together.
    doc->UpdateTrackOutput(current);
    doc->SetModifiedFlag(true);
    InvalidateRow(current);
    if (CTrack::IsAudioPort(oldPort) != CTrack::IsAudioPort(track->GetPort()) && m_clips)
        RedrawTrack(m_clips, current, hintTrackReplaced);
    if (CTrack::IsAudioPort(track->GetPort()))
        UseAudioClock();
    update();
    doc->NotifyViews(nullptr, hintTracksChanged, current);
    // These go out with the grid as sender, since its row was invalidated above.
    for (int hint : {hintTrackOutput, hintTrackBank, hintTrackPatch, hintTrackVolPan, hintTrackKeyOffset})
        doc->NotifyViews(this, hint, current);
    return true;
}

void CTrackView::SelectTrack(int track, bool on)
{
    if (CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr)
        selection->SelectTrack(track, on);
}

namespace {
bool g_selectionTarget = true;  // program-wide: what the last toggle made of its track
}

// With recompute the row's own state decides whether tracks are being selected or deselected;
// without it the earlier decision is applied to another row. If a call with recompute deselects
// track 5, later calls without it deselect tracks 6 and 7 and never select them.
void CTrackView::ToggleTrackSelection(int row, bool recompute)
{
    const int track = FirstRow + row;
    if (recompute)
        g_selectionTarget = !IsTrackSelected(track);
    CSeq* song = Song();
    // Empty rows and tracks already in the wanted state are skipped, so passing over a row twice
    // neither flips it back nor notifies again.
    if (!song || !song->GetTrack(track) || IsTrackSelected(track) == g_selectionTarget)
        return;
    SelectTrack(track, g_selectionTarget);
    if (CSelectionHolder* holder = GetDocument()->GetSelectionHolder())
        holder->NotifyChanged(this);
    // Nothing needs painting here when the grid is scrolled sideways. Otherwise the cell is
    // painted at once, not at the next paint event.
    if (FirstColumn == 0) {
        const CRect r = GetCellRect(ColNumber, track);
        repaint(r.ToQRect());
    }
}

int CTrackView::ColumnAtX(int x) const
{
    // x in characters from the grid's left edge.
    for (int i = FirstColumn; i < kTrackColumnCount; ++i) {
        // Each column takes one character more than its width, as in EditCellValue. If the first
        // column has width 3, x = 3 still falls in it and x = 4 falls in the next.
        const int right = Columns[i].Left + Columns[i].Width - Columns[FirstColumn].Left + 1;
        if (right > x)
            return i;
    }
    // A point right of the last column counts as being in it.
    return kTrackColumnCount - 1;
}

void CTrackView::MoveCursor(int x, int row)
{
    // The old frame must be invalidated before the column or track changes, because CursorRect
    // follows both; the new one is invalidated at the end. The three extra pixels cover what is
    // drawn outside the cell.
    update(CursorRect().ToQRect().adjusted(-3, -3, 3, 3));
    if (x != kKeep)
        CurrentColumn = ColumnAtX(x);
    CTunemillDoc* doc = GetDocument();
    if (row != kKeep && doc) {
        // Rows past the end stop at track 255, while a row above track 0 is rejected below and
        // leaves the track unchanged.
        const int track = std::min(FirstRow + row, kTrackCount - 1);
        const int old = doc->GetCurrentTrack();
        if (track != old && track >= 0) {
            doc->SetCurrentTrack(track);
            // One argument carries both tracks, the new one in the high 16 bits and the old one in
            // the low. Going from track 3 to 5 gives 0x00050003.
            doc->NotifyViews(this, hintCurrentTrack, static_cast<intptr_t>((static_cast<uint32_t>(track) << 16) | static_cast<uint32_t>(old & 0xFFFF)));
            InvalidateRow(old);
            InvalidateRow(track);
        }
    }
    update(CursorRect().ToQRect().adjusted(-3, -3, 3, 3));
}

void CTrackView::MoveTrack(int from, int to)
{
    TrackRenumberTable table;
    // When no renumbering table can be built for the two positions, nothing is moved.
    if (!CMoveTrack::BuildTable(from, to, table))
        return;
    CMoveTrack::Create(GetDocument(), table);
}

void CTrackView::InsertTrack()
{
    // Rows are not renumbered while the song runs; DeleteTracks keeps the same rule.
    if (ViewTransport(GetDocument()).IsRunning()) {
        MessageBeep();
        return;
    }
    if (InsertTrackRow(GetDocument(), GetCurrentTrack()) == ETrackRowResult::Refused)
        Warn(QString::fromUtf8(kInsertTrackRefusedText));
}

void CTrackView::DeleteTracks()
{
    if (ViewTransport(GetDocument()).IsRunning()) {
        MessageBeep();
        return;
    }
    CTunemillDoc* doc = GetDocument();
    // Both the selection and the current track are handed over, and DeleteTrackRows settles which
    // rows go.
    if (doc)
        DeleteTrackRows(doc, doc->GetSelection(), GetCurrentTrack());
}

// Serves two purposes: with ui it only sets whether the command is enabled, without it the command
// is carried out. True means the id belongs to the grid, even if nothing was done; other ids give
// false, so the caller can route them on.
bool CTrackView::OnGridCommand(int id, CCmdUI* ui)
{
    switch (id) {
    case kCommandTrackProps:
        if (ui)
            ui->Enable(GetDocument() != nullptr);
        else
            ShowTrackPropsDlg(ColSource);
        return true;
    case kCommandInsertTrack:
    case kCommandDeleteTrack:
        if (ui)
            ui->Enable(GetDocument() != nullptr && !ViewTransport(GetDocument()).IsRunning());
        else if (id == kCommandInsertTrack)
            InsertTrack();
        else
            DeleteTracks();
        return true;
    case kCommandSources:
        // Stricter than for inserting and deleting, which look only at playback: the sources are
        // also locked while recording.
        if (ui)
            ui->Enable(GetDocument() != nullptr && !IsTransportBusy());
        else
            ShowTrackSourcesDlg(GetDocument(), GetCurrentTrack(), this);
        return true;
    default:
        return false;
    }
}
