/*
 * Finds pulses in the selected audio and turns them into tempo entries, clipboard notes or both.
 * The steps depend on each other: Gather fills m_source, CopyProps takes the settings into the
 * command, FindPulses searches m_source with them and leaves m_pulses, and Apply reads only
 * m_pulses and the copied settings. An interactive run may search several times through Audition
 * while the dialog is up, and the final run reuses the last result if the search settings are
 * unchanged. A script run goes through the same steps once, without the dialog.
 */
#include "editing/CmdAudExtractTiming.h"

#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "editing/AudEngineError.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/EditTransport.h"
#include "editing/EditWarning.h"
#include "editing/OptionBinding.h"
#include "editing/PulseMarks.h"
#include "editing/Selection.h"
#include "editing/SongDocument.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int IDS_NO_STEADY_BEAT = 16840;
constexpr int IDS_TEMPO_RANGE = 16395;
constexpr int IDS_ON_CLIPBOARD = 16437;
constexpr int IDS_NO_PULSES = 17045;

constexpr int kDivisions[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48};

} // namespace

int ExtractTimingDivisions(int index)
{
    // An index past either end takes the nearest entry: 3 gives 4 and 99 gives 48.
    return kDivisions[std::clamp(index, 0, int(std::size(kDivisions)) - 1)];
}

void CExtractTimingProps::All(CProperty* out[kCount])
{
    // Script arguments and the written preset follow this order, so inserting or moving an entry
    // changes the meaning of both.
    CProperty* all[kCount] = {&triggerLevel, &minLength, &steadyRhythm, &pulseDuration, &convertToNotes,
                              &notePitch, &insertTempo, &velocityMode, &fixedVelocity};
    std::copy(all, all + kCount, out);
}

CExtractTimingProps& GetExtractTimingProps()
{
    static CExtractTimingProps props;
    return props;
}

bool& CCmdAudExtractTiming::StockPulseLoaded()
{
    static bool loaded = false;
    return loaded;
}

void CCmdAudExtractTiming::GetPresetClassId(uint8_t id[16])
{
    // {93CDCBC3-FBF9-11CF-953F-00AA00A76449}
    static const uint8_t kId[16] = {0xC3, 0xCB, 0xCD, 0x93, 0xF9, 0xFB, 0xCF, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

bool CCmdAudExtractTiming::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    const std::vector<int32_t> v = LegacyPresetValues(old, size, {0, 0, 0, 2, 1, 42, 0, 0, 127});
    CExtractTimingProps& p = GetExtractTimingProps();
    // Old values are written straight to m_value, so each is brought into range here first. The
    // pitch is a CPropPitch, which this helper does not take, and is clamped separately.
    auto in = [](const CPropInt& prop, int32_t value) { return std::clamp(value, prop.m_min, prop.m_max); };
    p.triggerLevel.m_value = in(p.triggerLevel, RemoveSilenceLevelToDb(v[0]));
    p.minLength.m_value = in(p.minLength, v[1]);
    p.steadyRhythm.m_value = v[2] != 0;
    p.pulseDuration.m_value = in(p.pulseDuration, v[3]);
    p.convertToNotes.m_value = v[4] != 0;
    p.notePitch.m_value = std::clamp(v[5], 0, 127);
    p.insertTempo.m_value = v[6] != 0;
    p.velocityMode.m_value = in(p.velocityMode, v[7]);
    p.fixedVelocity.m_value = in(p.fixedVelocity, v[8]);
    CProperty* all[CExtractTimingProps::kCount];
    p.All(all);
    return WritePresetVariants(out, all, CExtractTimingProps::kCount);
}

bool CCmdAudExtractTiming::CopyProps()
{
    const CExtractTimingProps& p = GetExtractTimingProps();
    // Compared before the copies below overwrite the old values. Only these three settings affect
    // which pulses are found; a change of pitch, velocity or duration leaves m_pulses usable.
    const bool again = p.triggerLevel.m_value != m_params.triggerLevel || p.minLength.m_value != m_params.minLength ||
                       (p.steadyRhythm.m_value != 0) != m_steady;
    m_params.triggerLevel = p.triggerLevel.m_value;
    m_params.minLength = p.minLength.m_value;
    m_convert = p.convertToNotes.m_value != 0;
    m_pitch = p.notePitch.Pitch();
    m_insertTempo = p.insertTempo.m_value != 0;
    m_steady = p.steadyRhythm.m_value != 0;
    m_divisions = ExtractTimingDivisions(p.pulseDuration.m_value);
    m_vary = p.velocityMode.m_value == 0;
    m_fixedVelocity = p.fixedVelocity.m_value;
    m_notesWritten = false;
    m_steadyFound = false;
    return again;
}

bool CCmdAudExtractTiming::Gather(CSelection* selection)
{
    m_source.reset(new (std::nothrow) CAudTrack);
    if (!m_source)
        return false;
    // The event loop collects through m_track, so it points at m_source for the length of the
    // loop. It is cleared afterwards because m_source keeps the ownership.
    m_track = m_source.get();
    const bool ok = selection->ForEachEvent(this, false);
    m_track = nullptr;
    return ok;
}

bool CCmdAudExtractTiming::FindPulses(CSelection* selection)
{
    // Emptied first, so a failed search leaves no pulses from earlier settings behind.
    m_pulses.clear();
    CSeq* song = selection->GetSong();
    CAudFxFindPulse finder(song ? song->GetSampleRate() : 0, m_params);
    if (!m_source || !finder.Apply(m_source.get(), 1, selection->GetSampleFrom(), selection->GetSampleThru()))
        return false;
    try {
        m_pulses = finder.GetPulsePoints();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // By position; the finder goes clip by clip.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // The list is flat: sample, level, sample, level. Sorting needs each level to travel with its
    // sample, hence the pairs; a last value without a partner is dropped.
    for (size_t i = 0; i + 1 < m_pulses.size(); i += 2)
        pairs.emplace_back(m_pulses[i], m_pulses[i + 1]);
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_pulses.clear();
    for (const auto& [s, level] : pairs) {
        m_pulses.push_back(s);
        m_pulses.push_back(level);
    }
    if (!m_pulses.empty() && m_steady) {
        // When no steady chain is found the user is warned, but m_pulses stays as it was and the
        // search still counts as done.
        m_steadyFound = FindSteadyRhythm(m_pulses);
        if (!m_steadyFound)
            ShowEditWarning(IDS_NO_STEADY_BEAT);
    }
    return true;
}

// Tries each pair of pulses j and k as the first two beats of a chain and follows the expected
// beats to the end, adjusting the period to each hit. The first pair without a missed beat wins,
// and the pulses off its beats are dropped. With pulses at 0, 100, 200, 250, 300 and 400 the
// smallest gap is 50 and the tolerance 25; the pair 0 and 100 holds throughout, and 250 is
// removed. The pairs must be sorted by sample, and they are changed only on success.
bool CCmdAudExtractTiming::FindSteadyRhythm(std::vector<int32_t>& pairs)
{
    const size_t n = pairs.size() / 2;
    if (n < 2)
        return false;
    auto s = [&](size_t i) { return int64_t(pairs[2 * i]); };
    // The period may be at most half the whole span, so that two periods fit into it; the chain
    // must also start within the first half.
    const int64_t half = (s(n - 1) - s(0)) / 2;
    int64_t gap = INT64_MAX;
    for (size_t k = 0; k + 1 < n; ++k)
        gap = std::min(gap, s(k + 1) - s(k));
    // With half the smallest gap as tolerance, no window around an expected beat can hold two
    // pulses. Two pulses on one sample make it 0, and then no chain is found.
    const int64_t tol = gap / 2, limit = s(0) + half;
    for (size_t j = 0; j < n; ++j) {
        if (s(j) > limit)
            return false;
        for (size_t k = j + 1; k < n; ++k) {
            int64_t period = s(k) - s(j);
            // The pulses are sorted, so a later k would only give a longer period.
            if (period > half)
                break;
            int64_t expected = s(k) + period;
            bool hit = false;
            for (size_t m = k + 1; m < n; ++m) {
                // The pulse lies beyond the window, so the expected beat is missing and the whole
                // candidate fails, however many beats it hit before.
                if (s(m) > expected + tol) {
                    hit = false;
                    break;
                }
                if (s(m) > expected - tol) {
                    // The period follows the playing: with a period of 100 and a beat expected at
                    // 200, a pulse at 210 makes the period 110 and the next beat 320.
                    period += s(m) - expected;
                    expected = s(m) + period;
                    hit = true;
                }
            }
            if (!hit)
                continue;
            // The chain from j: every pulse within the tolerance of the next expected beat.
            std::vector<int32_t> kept;
            // This second pass starts again at j with the period as adjusted by the last hit.
            // Pulses before j are lost.
            expected = s(j);
            for (size_t m = j; m < n; ++m) {
                if (s(m) > expected - tol && s(m) < expected + tol) {
                    kept.push_back(pairs[2 * m]);
                    kept.push_back(pairs[2 * m + 1]);
                    expected = s(m) + period;
                }
            }
            pairs = std::move(kept);
            return true;
        }
    }
    return false;
}

bool CCmdAudExtractTiming::Execute(CSelection* selection)
{
    if (!Gather(selection))
        return false;
    if (m_source->GetLength() == 0)
        return false; // nothing to do
    CExtractTimingProps& props = GetExtractTimingProps();
    // Done once per program run, so that later runs start from the settings the user left.
    if (!StockPulseLoaded()) {
        const AudPulseParams* stock = AudGetStockPulse(0);
        props.triggerLevel.m_value = stock->triggerLevel;
        props.minLength.m_value = stock->minLength;
        StockPulseLoaded() = true;
    }
    m_pulses.clear();
    // A minimum length of -1 is outside the setting's range, so the next CopyProps reports a
    // change and the pulses of this selection are searched for at least once.
    m_params = {-1, -1};
    // Audition gets no selection of its own and uses this one; it is set only while the dialog is
    // up.
    m_selection = selection;
    m_canAudition = !IEditTransport::Get().IsPlaying();
    const bool confirmed = RunCommandDialog(kCommandId, *this, selection);
    m_selection = nullptr;
    // The marks drawn by Audition go away on Cancel too, hence before the test.
    if (IPulseMarks* marks = IPulseMarksHost::Get().GetActivePulseMarks())
        marks->HidePulseMarks();
    if (!confirmed)
        return false;
    if (CopyProps() && !FindPulses(selection))
        return false;
    // Apply stores a string id here when it fails for a reason of its own; if it is still -1 after
    // a failure, the engine's error is reported.
    m_error = -1;
    if (!Do(selection)) {
        if (m_error == -1)
            ReportAudioEngineError();
        else
            ShowEditWarning(m_error);
        return false;
    }
    if (m_convert)
        ShowEditWarning(m_notesWritten ? IDS_ON_CLIPBOARD : IDS_NO_PULSES);
    return true;
}

bool CCmdAudExtractTiming::CanAudition()
{
    return m_canAudition && IPulseMarksHost::Get().GetActivePulseMarks();
}

bool CCmdAudExtractTiming::Audition(ISongDocument*)
{
    if (!m_selection)
        return false;
    if (CopyProps() && !FindPulses(m_selection)) {
        // Found again next time, not taken as found.
        m_params = {-1, -1};
        return false;
    }
    if (IPulseMarks* marks = IPulseMarksHost::Get().GetActivePulseMarks())
        marks->ShowPulseMarks(std::vector<int64_t>(m_pulses.begin(), m_pulses.end()));
    return false;
}

bool CCmdAudExtractTiming::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    if (args.size() != CExtractTimingProps::kCount) {
        error = "Wrong number of arguments";
        return false;
    }
    CProperty* all[CExtractTimingProps::kCount];
    GetExtractTimingProps().All(all);
    return BindArgumentsInOrder(args, all, error);
}

bool CCmdAudExtractTiming::ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args,
                                          std::string& error)
{
    if (!Gather(selection))
        return false;
    // A script finds nothing to do here and succeeds, whereas the interactive run answers false.
    if (m_source->GetLength() == 0)
        return true;
    if (!KspBindArguments(args, error))
        return false;
    // The answer is ignored because a script run searches in any case.
    CopyProps();
    if (!FindPulses(selection))
        return false;
    return Do(selection);
}

bool CCmdAudExtractTiming::Undo()
{
    const bool ok = CCmdAud::Undo();
    if (ok && m_insertTempo && m_owner)
        m_owner->NotifyViews(nullptr, 1, -1);
    return ok;
}

bool CCmdAudExtractTiming::Redo()
{
    const bool ok = CCmdAud::Redo();
    if (ok && m_insertTempo && m_owner)
        m_owner->NotifyViews(nullptr, 1, -1);
    return ok;
}

bool CCmdAudExtractTiming::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    // Kept for Apply, Undo and Redo, which tell the owner's views about tempo changes. The tempo
    // map is duplicated whether or not tempos will be inserted.
    m_owner = selection->GetOwner();
    return CCmdAudBase::Prepare(selection, swapper) && swapper->DupTempoMap();
}

bool CCmdAudExtractTiming::Apply(CSelection* working)
{
    const size_t n = m_pulses.size() / 2;
    // One pulse has no gap to measure. The command then succeeds and the clipboard keeps what it
    // had, as it is cleared only further down.
    if (n < 2)
        return true;
    CSeq* song = working->GetSong();
    auto s = [&](size_t i) { return int64_t(m_pulses[2 * i]); };
    const int32_t fromTick = working->GetFrom();
    CStream* notes = nullptr;
    CClipboardSong& clipboard = CClipboardSong::Get();
    if (m_convert) {
        clipboard.Clear();
        if (!clipboard.Create(song))
            return false;
        clipboard.SetLength(working->GetThru() - fromTick + 1);
        CTrack* track = CTrack::Create(clipboard.GetSong(), 0);
        notes = track ? CStream::Create(track, 1, true) : nullptr;
        if (!notes) {
            clipboard.Clear();
            m_error = IDS_AUD_OUT_OF_MEMORY;
            return false;
        }
    }
    // Starting at 1 keeps the velocity division below from dividing by zero when all levels are 0.
    int32_t maxLevel = 1;
    for (size_t i = 0; i < n; ++i)
        maxLevel = std::max(maxLevel, m_pulses[2 * i + 1]);
    const int64_t rate = song->GetSampleRate();
    // The minimum length is in milliseconds: 50 at 44100 Hz is 2205 samples.
    const int64_t minGap = rate * m_params.minLength / 1000;
    if (m_insertTempo) {
        const CMeterKeyMap* meters = song->GetMeterKeyMap();
        const int64_t beatValue = int64_t(1) << meters->GetEntry(meters->IndexAtTick(fromTick)).beatValue;
        const int64_t d = m_divisions;
        // A pulse is a 1/d note: timebase x 4 / d ticks whatever the meter's beat value (the
        // written timebase x 4 x beat value / d^2 is that only when d is the beat value).
        const int64_t tickStep = song->GetTimebase() * 4 / d;
        CTempoMap& map = *song->GetTempoMap();
        int last = -1;
        int64_t tick = fromTick;
        // The tempo of a gap goes to the tick of the pulse that begins it, so the first one lands
        // on fromTick. The tick advances even when a gap is skipped, which keeps later pulses on
        // their place in the grid.
        for (size_t i = 1; i < n; ++i, tick += tickStep) {
            const int64_t gap = s(i) - s(i - 1);
            if (gap < minGap || gap <= 0)
                continue;
            // In hundredths of a beat per minute. At 44100 Hz with quarter beats and quarter
            // pulses, a gap of 22050 samples gives 44100 * 6000 * 4 / (22050 * 4) = 12000, or 120
            // BPM. The limits below are thus 8 and 250 BPM, and one gap outside them fails the
            // whole command.
            const int64_t tempo = rate * 6000 * beatValue / (gap * d);
            if (tempo < 800 || tempo > 25000) {
                m_error = IDS_TEMPO_RANGE;
                if (m_convert)
                    clipboard.Clear();
                return false;
            }
            // Tempos equal down to a tenth of a BPM share one entry: 12009 after 12003 adds
            // nothing, 12010 does.
            if (last >= 0 && tempo / 10 == last / 10)
                continue;
            TempoEntry entry;
            entry.tick = int(tick);
            entry.tempo = int(tempo);
            if (!map.InsertEntry(entry)) {
                m_error = IDS_AUD_OUT_OF_MEMORY;
                if (m_convert)
                    clipboard.Clear();
                return false;
            }
            last = int(tempo);
        }
        // Must come before the notes: they turn samples into ticks through the same song, and so
        // follow the new tempos.
        map.Recalc(0);
        if (m_owner)
            m_owner->NotifyViews(nullptr, 1, -1);
    }
    if (m_convert) {
        const int64_t thruSample = working->GetSampleThru();
        for (size_t i = 0; i < n; ++i) {
            const int64_t next = i + 1 < n ? s(i + 1) : thruSample;
            // Of two pulses closer than the minimum, the earlier gets no note. The last pulse is
            // measured against the end of the selection.
            if (next - s(i) < minGap)
                continue;
            const int32_t t = song->SamplesToTicks(s(i)) - fromTick, t2 = song->SamplesToTicks(next) - fromTick;
            // A note ends one tick before the next begins, so ticks 0 and 240 give a length of
            // 239. It lasts at least 1 tick and at most 65535.
            const int32_t duration = std::min(t2 > t + 1 ? t2 - t - 1 : 1, 65535);
            CEvent note;
            note.Init(CEvent::Note, t);
            note.SetKey(m_pitch);
            // Scaled so that the loudest pulse gets 127: with a highest level of 20000, a level of
            // 10000 gives 63.
            note.SetVelocity(m_vary ? int(int64_t(127) * m_pulses[2 * i + 1] / maxLevel) : m_fixedVelocity);
            note.SetDuration(duration);
            if (!notes->AppendEvent(note)) {
                clipboard.Clear();
                m_error = IDS_AUD_OUT_OF_MEMORY;
                return false;
            }
            m_notesWritten = true;
        }
        notes->Sort();
    }
    return true;
}
