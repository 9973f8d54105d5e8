/*
 * Moves events and markers by one common tick offset. Execute takes the options from the shared
 * record after the dialog, a script run binds them through KspBindArguments, and Apply turns them
 * into m_offset, which the walk callbacks then add. The walks go by index, so the callbacks that
 * change times leave the order alone and sorting waits until each walk is over.
 */
#include "editing/CmdSlide.h"
#include "props/ScriptArgument.h"

#include "editing/CommandDialogs.h"
#include "editing/EditMessages.h"
#include "editing/OptionArguments.h"
#include "editing/Selection.h"
#include "editing/TimeOffset.h"
#include "song/Event.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "song/Stream.h"

bool HasLockedMarkerInRange(CSelection* selection)
{
    CMarkerList* markers = selection->GetSong()->GetMarkers();
    for (int i = 0; markers && i < markers->GetCount(); ++i)
        if (markers->GetEntry(i).IsLocked() && selection->IsMarkerInRange(i))
            return true;
    return false;
}

bool CCmdSlide::Execute(CSelection* selection)
{
    CCmdSlideProps& shared = Shared();
    const bool hasEvents = selection->CanEditEvents(), hasMarkers = selection->HasMarkerInRange();
    // With no events to edit, markers is switched on for the dialog, and the reverse below. With
    // neither, both are on in the dialog and both are cleared after it, so Apply changes nothing.
    if (!hasEvents)
        shared.m_markers.m_value = 1;
    if (!hasMarkers)
        shared.m_events.m_value = 1;
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    // The command works on its own copy, so the clearing below does not reach the choices kept in
    // the shared record.
    static_cast<CCmdSlideProps&>(*this) = shared;
    if (!hasEvents)
        m_events.m_value = 0;
    if (!hasMarkers)
        m_markers.m_value = 0;
    // No still slides the unlocked markers; Cancel ends the command before anything is edited.
    if (m_markers.m_value && HasLockedMarkerInRange(selection)) {
        int answer = IEditMessages::Get().AskYesNoCancel(kAskLockedMarkers, IEditMessages::answerNo);
        if (answer == IEditMessages::answerCancel)
            return false;
        m_moveLocked = answer == IEditMessages::answerYes;
    }
    return Do(selection);
}

bool CCmdSlide::GetKspArguments(std::vector<std::string>& args)
{
    return ScriptArguments({&m_amount, &m_units, &m_events, &m_markers}, args);
}

bool CCmdSlide::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    // Set before binding because the two-argument form carries no values for these.
    m_events.m_value = 1;
    m_markers.m_value = 0;
    m_moveLocked = false;
    return BindOptionArguments(args, {&m_amount, &m_units, &m_events, &m_markers}, {2, 4}, nullptr, error);
}

bool CCmdSlide::Apply(CSelection* working)
{
    if (!m_events.m_value && !m_markers.m_value)
        return true;
    m_from = working->GetFrom();
    // Converted once, at the start of the selection, so everything moves by the same number of
    // ticks even where the length of a measure changes later on.
    if (!TimeOffsetTicks(working->GetSong(), m_from, m_amount.m_value, m_units.m_int.m_value, m_offset))
        return false;
    // The from-time moves no earlier than tick 0.
    if (m_offset < -static_cast<int64_t>(m_from))
        m_offset = -static_cast<int64_t>(m_from);
    // With a start at tick 480, an offset of -960 is held at -480. With a start at 0, a slide to
    // an earlier time becomes 0 and succeeds without a change.
    if (m_offset == 0)
        return true;
    // Sorting is a second pass because reordering a clip during the event walk would change the
    // indices still to be visited.
    if (m_events.m_value && !(working->ForEachEvent(this, false) && working->ForEachStream(this, true)))
        return false;
    if (m_markers.m_value) {
        if (!working->ForEachMarker(this))
            return false;
        working->GetSong()->GetMarkers()->Sort();
    }
    return true;
}

int CCmdSlide::OnEvent(CSelection*, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index))
        return walkStop;
    // 64-bit, so that a large amount is held at the 24-bit time limit instead of wrapping.
    event.SetTime(event.GetTime() + m_offset);
    return clip->SetEvent(index, event) ? walkNext : walkStop;
}

int CCmdSlide::OnStream(CSelection*, CStream* clip)
{
    clip->Sort();
    return walkNext;
}

int CCmdSlide::OnMarker(CSelection* selection, int index)
{
    return MoveMarkerBy(selection->GetSong()->GetMarkers(), index, m_offset, m_moveLocked) ? walkNext : walkStop;
}
