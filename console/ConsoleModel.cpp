/*
 * Keeps a program-wide set of consoles with one active slot, and drives automation recording and
 * snapshots over a console's strips. SetActiveConsole fills the slot and opens segments on armed
 * controls, BeginTouch and EndTouch open and close them as the user moves a control, and
 * EndActiveConsole commits or drops the result, disarms the controls and empties the slot.
 * Snapshot makes sure the automation track exists before it runs its command; TakeSnapshot copies
 * the clips involved, then lets each strip write its values.
 */
#include "console/ConsoleModel.h"

#include "QRVUtil/Set.h"
#include "console/CmdConsoleSnapShot.h"
#include "console/CmdFaderRecord.h"
#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "QRVUtil/StringDictDict.h"
#include "song/Seq.h"
#include "song/SeqServices.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

constexpr int kAutomationTrackName = 17327;

// A function-local static is built on first use, so the set exists whenever the first console
// registers, whatever the order of static initialisation among files.
CSet<CConsoleModel*>& Consoles()
{
    static CSet<CConsoleModel*> consoles(16);
    return consoles;
}

CConsoleModel*& ActiveSlot()
{
    static CConsoleModel* active = nullptr;
    return active;
}

} // namespace

CConsoleModel::CConsoleModel(CTunemillDoc* document) : m_document(document)
{
    Consoles().Add(this, false);
}

CConsoleModel::~CConsoleModel()
{
    // A console closed while active leaves without committing.
    if (ActiveSlot() == this)
        ActiveSlot() = nullptr;
    // Lookups walk this set and dereference its pointers, so a console must leave it before it is
    // gone.
    Consoles().Remove(this);
}

CConsoleModel* CConsoleModel::FromDocument(const CTunemillDoc* document)
{
    const CSet<CConsoleModel*>& all = Consoles();
    for (int i = 0; i < all.GetCount(); ++i)
        if (all.GetAt(i)->m_document == document)
            return all.GetAt(i);
    return nullptr;
}

std::vector<CConsoleModel*> CConsoleModel::AllConsoles()
{
    std::vector<CConsoleModel*> all;
    for (int i = 0; i < Consoles().GetCount(); ++i)
        all.push_back(Consoles().GetAt(i));
    return all;
}

bool CConsoleModel::SetActiveConsole(CTunemillDoc* document)
{
    CConsoleModel* console = FromDocument(document);
    // A document without a console does not hold up Play, even while another document's console is
    // active.
    if (!console)
        return true;
    // Returning here for the console that is already active also keeps its armed segments from
    // being opened a second time.
    if (ActiveSlot())
        return ActiveSlot() == console;
    ActiveSlot() = console;
    console->BeginArmedSegments();
    return true;
}

void CConsoleModel::BeginArmedSegments()
{
    if (!m_recordAutomation)
        return;
    CSeq* song = m_document->GetSong();
    std::vector<CConsoleControl*> controls;
    for (int i = 0; i < GetStripCount(); ++i)
        GetStripAt(i)->ListRecordableControls(controls);
    // A control with an open segment is passed over, so its segment keeps the start it has.
    // Without a song, segments start at 0.
    for (CConsoleControl* control : controls)
        if (control->IsRecordArmed() && !control->IsRecording())
            control->BeginRecordSegment(song, song ? song->GetNow() : 0);
}

void CConsoleModel::EndActiveConsole(bool discard)
{
    CConsoleModel* active = ActiveSlot();
    if (!active)
        return;
    active->CommitRecording(discard);
    // Arming lasts one recording.
    std::vector<CConsoleControl*> controls;
    for (int i = 0; i < active->GetStripCount(); ++i)
        active->GetStripAt(i)->ListRecordableControls(controls);
    for (CConsoleControl* control : controls)
        if (control->IsRecordArmed())
            control->SetRecordArmed(false);
    // Cleared last: IsRecordingConsole compares against the slot, so the console still counts as
    // active throughout the commit.
    ActiveSlot() = nullptr;
}

CConsoleModel* CConsoleModel::GetActiveConsole()
{
    return ActiveSlot();
}

void CConsoleModel::TransportHook(CTunemillDoc* document, ETransportHook hook)
{
    if (CConsoleModel* console = FromDocument(document))
        console->OnTransportHook(hook);
}

bool CConsoleModel::IsActiveConsoleMonitoring()
{
    CConsoleModel* active = ActiveSlot();
    return active && active->IsInputMonitorRequested();
}

bool CConsoleModel::IsAnyConsoleMonitoring()
{
    const CSet<CConsoleModel*>& all = Consoles();
    for (int i = 0; i < all.GetCount(); ++i)
        if (all.GetAt(i)->IsInputMonitorOn())
            return true;
    return false;
}

bool CConsoleModel::IsRecordingConsole() const
{
    return ActiveSlot() == this && m_recordAutomation;
}

bool CConsoleModel::HasTrackStrip(int track) const
{
    // The kind is tested along with the identity because buses use the same field for their index:
    // bus 3 must not pass for track 3.
    for (int i = 0; i < GetStripCount(); ++i) {
        IConsoleStrip* strip = GetStripAt(i);
        int kind = strip->GetKind();
        if ((kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack) && strip->GetIdentity() == track)
            return true;
    }
    return false;
}

IConsoleStrip* CConsoleModel::FindStrip(int kind, int identity) const
{
    for (int i = 0; i < GetStripCount(); ++i) {
        IConsoleStrip* strip = GetStripAt(i);
        if (strip->GetKind() == kind && strip->GetIdentity() == identity)
            return strip;
    }
    return nullptr;
}

void CConsoleModel::BeginTouch(IConsoleStrip* strip, int controlId)
{
    CConsoleControl* control = strip ? strip->GetControl(controlId) : nullptr;
    if (!control)
        return;
    if (IsRecordingConsole()) {
        CSeq* song = m_document->GetSong();
        control->BeginRecordSegment(song, song ? song->GetNow() : 0, true);
    }
    // Set whether or not automation records, so the touched control is known during plain mixing
    // too.
    m_touched = control;
}

void CConsoleModel::EndTouch(IConsoleStrip* strip, int controlId)
{
    CConsoleControl* control = strip ? strip->GetControl(controlId) : nullptr;
    // Asks the control and not IsRecordingConsole: a segment opened by the touch is closed even if
    // automation was switched off before the release.
    if (control && control->IsRecording()) {
        CSeq* song = m_document->GetSong();
        control->EndRecordSegment(song, song ? song->GetNow() : 0, true);
    }
    m_touched = nullptr;
}

void CConsoleModel::CommitRecording(bool discard)
{
    if (!m_recorded)
        return;
    // Reset before the command runs, so a further call during or after the commit finds nothing to
    // do.
    m_recorded = false;
    CSeq* song = m_document->GetSong();
    int32_t now = song ? song->GetNow() : 0;
    std::vector<CConsoleControl*> controls;
    for (int i = 0; i < GetStripCount(); ++i)
        GetStripAt(i)->ListRecordableControls(controls);
    // Every open segment gets its end before either outcome, so neither the command nor the
    // discard meets one that is still open.
    for (CConsoleControl* control : controls)
        if (control->IsRecording())
            control->EndRecordSegment(song, now);
    if (discard) {
        for (CConsoleControl* control : controls)
            control->DiscardSegments();
        return;
    }
    m_document->RunCommand(new CCmdFaderRecord(this, now));
    // Whatever the command did not take (it failed) is not kept for a later pass.
    for (CConsoleControl* control : controls)
        control->DiscardSegments();
}

bool CConsoleModel::EnsureAutomationTrack()
{
    CSeq* song = m_document->GetSong();
    if (!song)
        return false;
    // The remembered number is looked up again because the song may no longer have that track.
    if (m_automationTrack >= 0 && song->GetTrack(m_automationTrack))
        return true;
    m_automationTrack = -1;
    CTrack* chosen = nullptr;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    // Takes the first track on an audio port that has neither a strip in this console nor events,
    // so no visible or filled track is taken over.
    for (int i = 0; i < tracks.GetCount() && !chosen; ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (CTrack::IsAudioPort(track->GetPort()) && !HasTrackStrip(track->GetNumber()) && track->GetEventCount() == 0)
            chosen = track;
    }
    if (!chosen) {
        // One past the key of the last entry: 7 gives 8, and a song without tracks starts at 1.
        int number = tracks.GetCount() > 0 ? tracks.GetKeyAt(tracks.GetCount() - 1) + 1 : 1;
        CSeqTracksGuard guard(song);
        chosen = CTrack::Create(song, number);
        if (!chosen)
            return false;
    }
    chosen->SetPort(-1);
    chosen->SetName(GetResString(GetResourceModule(), kAutomationTrackName));
    chosen->SetMixAutomationFlag(true);
    // Stored before the hook and the views are told, so a handler that asks GetAutomationTrack
    // gets the new number.
    m_automationTrack = chosen->GetNumber();
    OnAutomationTrackChanged(m_automationTrack);
    m_document->NotifyViews(nullptr, hintTrackReplaced, m_automationTrack);
    return true;
}

void CConsoleModel::Snapshot()
{
    // The track must be there first, since the bus strips write into its clips.
    if (!EnsureAutomationTrack())
        return;
    m_document->RunCommand(new CCmdConsoleSnapShot(this));
}

bool CConsoleModel::TakeSnapshot(CDuperSwapper* swapper, CSelection* selection)
{
    CSeq* song = m_document->GetSong();
    if (!song || !swapper)
        return false;
    int32_t now = song->GetNow();
    // The bus strips write into clips of the automation track, each copied once.
    CSet<CStream*> listed;
    // Only the aux container and main bus strips are asked. They can name the same clip, which the
    // set holds once.
    for (int i = 0; i < GetStripCount(); ++i) {
        IConsoleStrip* strip = GetStripAt(i);
        if (strip->GetKind() == IConsoleStrip::kAuxContainer || strip->GetKind() == IConsoleStrip::kMainBus)
            strip->CollectClipsAt(now, &listed);
    }
    CSet<CStream*> copies;
    for (int i = 0; i < listed.GetCount(); ++i) {
        CStream* copy = nullptr;
        if (!swapper->DupStreamWithLinked(listed.GetAt(i), &copy))
            return true;
        copies.Add(copy, false);
    }
    // Runs after all copies are made, and every strip is given the same set, so strips that share
    // a clip can find the one copy.
    for (int i = 0; i < GetStripCount(); ++i)
        GetStripAt(i)->TakeSnapshot(swapper, selection, now, &copies);
    return true;
}
