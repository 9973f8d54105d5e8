/*
 * Fills the clipboard song from a selection. Execute settles the remembered options, asking the
 * dialog where needed, and copies them into the command, while script arguments go straight into
 * the command's own options. Do then records the range, begins the fill and walks tempos, events,
 * tracks, meters and markers in turn, clearing the clipboard if a step fails. The callbacks share
 * that range and report through m_failed and m_copiedSomething. Events are expected clip by clip,
 * because just one pair of source and clipboard clip is open at a time.
 */
#include "editing/CmdCopy.h"
#include "props/ScriptArgument.h"

#include "settings/RegKey.h"
#include "settings/RegKey.h"
#include "audio/AudEvent.h"
#include "editing/ClipboardFill.h"
#include "editing/ClipboardSong.h"
#include "editing/EvtSel.h"
#include "editing/KspBool.h"
#include "editing/TrkEvtSelection.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

CCmdCopy::DialogHook g_copyDialog = nullptr;

} // namespace

CCmdCopyProps::CCmdCopyProps()
{
    // A missing registry value counts as 0, which leaves linking off. Each CCmdCopy inherits this
    // constructor and so reads the setting when it is created.
    CRegKey key("DragDrop");
    linkedClips.m_value = key.GetDword("LinkedClipsWhenPossible", 0) != 0;
}

CCmdCopyProps& GetCopyOptions()
{
    // Built on the first call, so for the remembered options the registry is read once; after that
    // they change only in memory.
    static CCmdCopyProps options;
    return options;
}

CSet<CStream*>& GetDraggedClips()
{
    static CSet<CStream*> clips;
    return clips;
}

void CCmdCopy::SetDialogHook(DialogHook hook)
{
    g_copyDialog = hook;
}

bool SelectionHasEvents(CTrkEvtSelection* selection)
{
    for (int i = 0; i < selection->GetStreamCount(); ++i)
        if (!selection->GetStreamSelAt(i)->IsEmpty())
            return true;
    return false;
}

bool CCmdCopy::Execute(CSelection* selection)
{
    // A null selection or one of another type gives null here and ends the command.
    auto* tes = dynamic_cast<CTrkEvtSelection*>(selection);
    if (!tes)
        return false;
    CCmdCopyProps& remembered = GetCopyOptions();
    const auto has = remembered.DropKindsAbsentFrom(tes);
    const auto kinds = remembered.Kinds();
    // The variable only ends up with the last kind found, so it means something just when present
    // is 1.
    int present = 0, only = -1;
    for (int k = 0; k < 4; ++k) {
        if (has[k]) {
            ++present;
            only = k;
        }
    }
    // If kind 2 alone is there, flag 2 is set, the other three are cleared and no dialog appears.
    // With events alone, or with several kinds, the hook is asked.
    if (present == 1 && only != 0) {
        for (int k = 0; k < 4; ++k)
            kinds[k]->m_value = k == only;
    } else if (g_copyDialog && !g_copyDialog(remembered, tes)) {
        return false;
    }
    // Only the options part is assigned, which gives the command its own copy that later changes
    // to the remembered options don't reach.
    static_cast<CCmdCopyProps&>(*this) = remembered;
    // With no kind chosen the command ends before Do, so no clipboard fill is begun.
    if (!AnyKind())
        return false;
    return Do(selection);
}

bool CCmdCopy::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    if (args.size() < 4 || args.size() > 6) {
        error = "wrong number of arguments";
        return false;
    }
    int32_t* const targets[6] = {&events.m_value,     &tempo.m_value,      &meterKey.m_value,
                                 &markers.m_value,    &splitAudio.m_value, &linkedClips.m_value};
    // The last two arguments may be left out and then mean off. Without this reset linkedClips
    // would keep the value the constructor read from the registry.
    splitAudio.m_value = 0;
    linkedClips.m_value = 0;
    return ParseKspBools(args, targets, error);
}

bool CCmdCopy::GetKspArguments(std::vector<std::string>& args)
{
    // The order matches the targets in KspBindArguments, so a written call binds back to the same
    // options.
    return ScriptArguments({&events, &tempo, &meterKey, &markers, &splitAudio, &linkedClips}, args);
}

bool CCmdCopy::Do(CSelection* selection)
{
    if (!selection || !selection->GetSong())
        return false;
    CSeq* song = selection->GetSong();
    // The range and flags are set anew here because the walks read them and a command object may
    // run more than once.
    m_from = selection->GetFrom();
    m_thru = selection->GetThru();
    m_sampleFrom = selection->GetSampleFrom();
    m_sampleThru = selection->GetSampleThru();
    m_copiedSomething = false;
    m_failed = false;
    m_sourceClip = m_clipboardClip = nullptr;
    CClipboardSong& clipboard = CClipboardSong::Get();
    // Besides opening the fill, this supplies m_firstMeasure, which OnMeter needs.
    if (!ClipboardFill::Begin(song, m_from, m_thru, meterKey.m_value != 0, &m_firstMeasure))
        return false;
    // A half-filled clipboard is not kept, and the pointer to a clip in it is dropped with it.
    auto fail = [&] {
        clipboard.Clear();
        m_sourceClip = m_clipboardClip = nullptr;
        return false;
    };
    // The range's tempo changes always go in; the flag says whether Paste takes them.
    if (!selection->ForEachTempo(this) || m_failed)
        return fail();
    // Only the tempo walk has run so far, so the flag still means that a tempo change was copied.
    if (m_copiedSomething)
        clipboard.SetTempoIncluded(tempo.m_value != 0);
    if (events.m_value) {
        // The callbacks set m_failed before they stop a walk, so it is tested beside the walk's
        // own result.
        if (!selection->ForEachEvent(this, false) || m_failed)
            return fail();
        // OnEvent closes a clip when the next one begins; the last clip has no successor and is
        // closed here.
        FinishClip();
        // Selected tracks from which no event was copied get their clipboard track in this walk.
        if (!selection->ForEachTrack(this) || m_failed)
            return fail();
    }
    if (meterKey.m_value && (!selection->ForEachMeter(this) || m_failed))
        return fail();
    if (markers.m_value && (!selection->ForEachMarker(this) || m_failed))
        return fail();
    ClipboardFill::End(m_copiedSomething);
    return true;
}

void CCmdCopy::FinishClip()
{
    // Events were appended in the order of the walk, so the clip is sorted once when it is
    // complete. With no clip open this does nothing.
    if (m_clipboardClip)
        m_clipboardClip->Sort();
    m_clipboardClip = nullptr;
    m_sourceClip = nullptr;
}

int CCmdCopy::OnEvent(CSelection* selection, CStream* clip, int index)
{
    // The first event of a clip decides how the clip is treated: skipped by the filter, taken
    // whole, or opened for copying event by event.
    if (clip != m_sourceClip) {
        FinishClip();
        CTrack* source = clip->GetTrack();
        if (m_trackFilter && !m_trackFilter->Contains(source->GetNumber()))
            return walkSkipClip;
        CTrack* track = ClipboardFill::TrackFor(source);
        if (!track) {
            m_failed = true;
            return walkStop;
        }
        // The cast is unchecked, so Do needs a CTrkEvtSelection whenever events are copied.
        auto* tes = static_cast<CTrkEvtSelection*>(selection);
        if (tes->IsWholeStreamSelected(clip, true)) {
            if (!ClipboardFill::WholeClip(clip, track, linkedClips.m_value != 0, m_audioBySamples, m_from,
                                          m_sampleFrom, m_dragMode)) {
                m_failed = true;
                return walkStop;
            }
            m_copiedSomething = true;
            return walkSkipClip;
        }
        // The copy starts without events; the selected ones are added as the walk reaches them.
        m_clipboardClip = CStream::Clone(clip, track, CStream::CloneEmpty);
        if (!m_clipboardClip) {
            m_failed = true;
            return walkStop;
        }
        m_sourceClip = clip;
    }
    // The event is a copy, so trimming and moving it leaves the source clip unchanged.
    CEvent event;
    clip->GetEvent(event, index);
    if (event.GetType() == CEvent::Audio && splitAudio.m_value) {
        // Only the audio inside the range goes, trimmed at the range's edges.
        if (!CopyAudioPiece(clip->GetSeq(), event))
            return walkNext;
        // Clipboard times count from the range's start: with m_from 960, an event at 1920 is
        // stored at 960.
        event.SetTime(static_cast<int64_t>(event.GetTime()) - m_from);
        if (!m_clipboardClip->InsertEvents(m_clipboardClip->GetEventCount(), event, 1)) {
            m_failed = true;
            return walkStop;
        }
        m_copiedSomething = true;
        return walkNext;
    }
    if (event.GetType() == CEvent::Audio) {
        // Audio goes by its start sample: one that starts outside the range stays behind.
        int64_t start = 0;
        // A start on either edge of the range counts as inside.
        clip->GetEventSamples(index, &start, nullptr);
        if (start < m_sampleFrom || start > m_sampleThru)
            return walkNext;
    }
    if (!ClipboardFill::AppendEvent(clip, index, m_clipboardClip, m_from)) {
        m_failed = true;
        return walkStop;
    }
    m_copiedSomething = true;
    return walkNext;
}

bool CCmdCopy::CopyAudioPiece(const CSeq* song, CEvent& event) const
{
    CAudEvent* audio = event.GetAudEvent();
    if (!audio || !song)
        return false;
    int64_t start = event.GetStartSample(song);
    const int64_t end = start + audio->GetDuration();
    if (end <= m_sampleFrom || start >= m_sampleThru)
        return false;
    // The tail is cut first, while offsets still count from the old start. For an event from 1000
    // to 5000 and a range of 2000 to 4000, samples 3000 to 4000 go, then 0 to 1000, leaving 2000
    // samples that start at 2000.
    if (end > m_sampleThru && !audio->Delete(m_sampleThru - start, audio->GetDuration()))
        return false;
    if (start < m_sampleFrom) {
        if (!audio->Delete(0, m_sampleFrom - start))
            return false;
        start = m_sampleFrom;
    }
    // The start is still a position in the source song; OnEvent subtracts m_from afterwards.
    event.SetStartSample(song, start, false);
    return true;
}

int CCmdCopy::OnTrack(CSelection* /*selection*/, CTrack* track)
{
    if (m_trackFilter && !m_trackFilter->Contains(track->GetNumber()))
        return walkNext;
    // A track by itself does not set m_copiedSomething.
    if (!ClipboardFill::TrackFor(track)) {
        m_failed = true;
        return walkStop;
    }
    return walkNext;
}

int CCmdCopy::OnTempo(CSelection* selection, int index)
{
    if (!ClipboardFill::CopyTempo(selection->GetSong(), index, m_from)) {
        m_failed = true;
        return walkStop;
    }
    m_copiedSomething = true;
    return walkNext;
}

int CCmdCopy::OnMeter(CSelection* selection, int index)
{
    // Meter changes are placed by measure, so the offset is the first measure and not m_from.
    if (!ClipboardFill::CopyMeter(selection->GetSong(), index, m_firstMeasure)) {
        m_failed = true;
        return walkStop;
    }
    // Set only once an entry was really copied, unlike the tempo flag, which follows the option.
    CClipboardSong::Get().SetMeterKeyIncluded(true);
    m_copiedSomething = true;
    return walkNext;
}

int CCmdCopy::OnMarker(CSelection* selection, int index)
{
    if (!ClipboardFill::CopyMarker(selection->GetSong(), index, m_from)) {
        m_failed = true;
        return walkStop;
    }
    m_copiedSomething = true;
    return walkNext;
}
