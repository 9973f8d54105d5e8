#include "editing/CmdAudSplit.h"

#include "editing/AudEngineError.h"
#include "editing/CommandDialogs.h"
#include "editing/OptionArguments.h"
#include "editing/Selection.h"
#include "editing/SplitAudioEvent.h"
#include "props/DisplayOptions.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

#include <algorithm>

namespace {

constexpr int kPromptSamples = 16850, kPromptMeasures = 16851, kPromptSmpte = 16852;

// The program-wide time-entry format, put back on every way out of the dialog.
class CTimeFormatScope {
public:
    CTimeFormatScope() : m_was(DisplayTimeMBT) {}
    ~CTimeFormatScope() { DisplayTimeMBT = m_was; }

private:
    int m_was;
};

// A cut strictly between the event's first and last sample; the event as it was otherwise.
ESplitAudio Cut(CStream* clip, int index, int64_t sample)
{
    int64_t start = 0, end = 0;
    if (!clip->GetEventSamples(index, &start, &end) || sample >= end - 1)
        return splitAudioNone;
    return SplitAudioEvent(clip, index, sample);
}

} // namespace

const char* CCmdAudSplitEvents::GetName()
{
    const char* name = CCmdAudBase::GetName();
    return name && *name ? name : "Split";
}

void CCmdAudSplitEvents::ProposeFromAudioView(int64_t nowSample, int format)
{
    m_fromAudioView = true;
    m_viewNow = std::clamp<int64_t>(nowSample, 0, 2147483647);
    m_format = std::clamp(format, 0, 2);
}

bool CCmdAudSplitEvents::Execute(CSelection* selection)
{
    CSeq* song = selection ? selection->GetSong() : nullptr;
    if (!song)
        return false;
    CTimeFormatScope restore;
    if (m_fromAudioView) {
        if (m_format == formatSamples) {
            m_sample.m_value = static_cast<int32_t>(m_viewNow);
            m_promptId = kPromptSamples;
        } else {
            m_time.m_value = song->SamplesToTicks(m_viewNow);
            m_promptId = m_format == formatSmpte ? kPromptSmpte : kPromptMeasures;
            DisplayTimeMBT = m_format == formatSmpte ? 0 : 1;
        }
    } else {
        m_format = DisplayTimeMBT ? formatMeasures : formatSmpte;
        m_time.m_value = song->GetNow();
        m_promptId = DisplayTimeMBT ? kPromptMeasures : kPromptSmpte;
    }
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    m_a = m_b = m_fromAudioView && m_format == formatSamples ? m_sample.m_value : song->TicksToSamples(m_time.m_value);
    if (!Do(selection)) {
        ReportAudioEngineError();
        return false;
    }
    selection->SetSampleRange(selection->GetSampleFrom(), std::min(selection->GetSampleThru(), m_a));
    return true;
}

bool CCmdAudSplitEvents::ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args,
                                        std::string& error)
{
    CSeq* song = selection ? selection->GetSong() : nullptr;
    if (!song)
        return false;
    m_time.m_value = song->GetNow();
    if (!BindOptionArguments(args, {&m_time}, {0, 1}, song, error))
        return false;
    m_a = m_b = song->TicksToSamples(m_time.m_value);
    return Do(selection);
}

bool CCmdAudSplitEvents::SplitAt(CSelection* selection, int64_t p, int64_t q)
{
    m_a = std::min(p, q);
    m_b = std::max(p, q);
    return Do(selection);
}

bool CCmdAudSplitEvents::Apply(CSelection* working)
{
    // Every clip that shows the events (linked ones too), then each storage once to sort.
    m_cuts = 0;
    if (!working->ForEachEvent(this, true) || !working->ForEachStream(this, false))
        return false;
    if (m_cuts == 0)
        NoteNothingChanged();  // no event reaches over the position
    return true;
}

int CCmdAudSplitEvents::OnEvent(CSelection*, CStream* clip, int index)
{
    CEvent event;
    if (!clip->GetEvent(event, index) || event.GetType() != CEvent::Audio)
        return walkNext;
    // Written back in place, the clip holds storage of its own in the command's song.
    if (!clip->SetEvent(index, event))
        return walkStop;
    const ESplitAudio first = Cut(clip, index, m_a);
    if (first == splitAudioFailed)
        return walkStop;
    m_cuts += first == splitAudioDone;
    // After a cut the second position lies in the appended right part; otherwise in this event.
    const int second = first == splitAudioDone ? clip->GetEventCount() - 1 : index;
    const ESplitAudio next = m_b != m_a ? Cut(clip, second, m_b) : splitAudioNone;
    m_cuts += next == splitAudioDone;
    return next == splitAudioFailed ? walkStop : walkNext;
}

int CCmdAudSplitEvents::OnStream(CSelection*, CStream* clip)
{
    clip->Sort();
    return walkNext;
}
