/*
 * Turns the cycles found in audio into notes and pitch-wheel events on one destination clip.
 * OnEvent hands the part of each audio event inside the sample range to PitchDetect with this
 * object as the sink, OnCycle steadies the reported periods over a window of seven, and EmitPitch
 * decides what is written. LoadProps has to run before Do, because it fills the analysis values
 * and clears m_out, the clip that all events of a run share.
 */
#include "editing/CmdAudPitchDetect.h"

#include "audio/AudEvent.h"
#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/OptionBinding.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CDetectPitchProps::All(CProperty* out[kCount])
{
    // Presets are written in this order, so moving an entry changes their layout.
    CProperty* all[kCount] = {&lowest, &highest, &threshold, &minDuration, &bendRange, &bendSpacing, &destination};
    std::copy(all, all + kCount, out);
}

CDetectPitchProps& GetDetectPitchProps()
{
    static CDetectPitchProps props;
    return props;
}

bool& CCmdAudPitchDetect::DestinationProposed()
{
    static bool proposed = false;
    return proposed;
}

void CCmdAudPitchDetect::GetPresetClassId(uint8_t id[16])
{
    // {CA857980-791A-11D0-953F-00AA00A76449}
    static const uint8_t kId[16] = {0x80, 0x79, 0x85, 0xCA, 0x1A, 0x79, 0xD0, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

bool CCmdAudPitchDetect::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    const std::vector<int32_t> v = LegacyPresetValues(old, size, {45, 93, 85, 15, 2, 1, -1});
    CDetectPitchProps& p = GetDetectPitchProps();
    p.lowest.m_value = std::clamp(v[0], 0, 127);
    p.highest.m_value = std::clamp(v[1], 0, 127);
    // The values v[2] to v[6] belong to these five in this order; an old destination of -1 is
    // clamped to 1.
    CPropInt* ints[] = {&p.threshold, &p.minDuration, &p.bendRange, &p.bendSpacing, &p.destination};
    for (int i = 0; i < 5; ++i)
        ints[i]->m_value = std::clamp(v[static_cast<size_t>(2 + i)], ints[i]->m_min, ints[i]->m_max);
    CProperty* all[CDetectPitchProps::kCount];
    p.All(all);
    return WritePresetVariants(out, all, CDetectPitchProps::kCount);
}

int CCmdAudPitchDetect::ProposeDestination(CSeq* song)
{
    // The index is 0-based and the result 1-based: if track 0 holds events and track 1 is empty,
    // the result is 2.
    for (int i = 0; i < 256; ++i) {
        const CTrack* t = song->GetTrack(i);
        if (!t || t->GetEventCount() == 0)
            return i + 1;
    }
    return 257;
}

void CCmdAudPitchDetect::LoadProps()
{
    const CDetectPitchProps& p = GetDetectPitchProps();
    m_minDuration = p.minDuration.m_value;
    // Key 69 is 440 Hz and 12 keys make an octave: the default limits 45 and 93 give 110 Hz and
    // 1760 Hz.
    m_highHz = 440.0 * std::pow(2.0, (p.highest.Pitch() - 69) / 12.0);
    m_lowHz = 440.0 * std::pow(2.0, (p.lowest.Pitch() - 69) / 12.0);
    m_threshold = p.threshold.m_value * 0.01;
    m_bendRange = p.bendRange.m_value;
    m_bendSpacing = p.bendSpacing.m_value;
    // The next run must make its own clip in its own working song, not append to the one of an
    // earlier run.
    m_out = nullptr;
    m_destination = p.destination.m_value - 1;
}

bool CCmdAudPitchDetect::Execute(CSelection* selection)
{
    CDetectPitchProps& p = GetDetectPitchProps();
    if (!DestinationProposed() && selection && selection->GetSong()) {
        // The proposal can be 257, one more than the setting allows. It is made once, so a
        // destination chosen later in the dialog stays.
        p.destination.m_value = std::min(ProposeDestination(selection->GetSong()), 256);
        DestinationProposed() = true;
    }
    if (!RunCommandDialog(kCommandId, *this, selection))
        return false;
    LoadProps();
    return Do(selection);
}

bool CCmdAudPitchDetect::ExecuteFromKsp(CSelection* selection, const std::vector<std::string>&, std::string&)
{
    LoadProps();
    return Do(selection);
}

bool CCmdAudPitchDetect::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    if (!CCmdAudBase::Prepare(selection, swapper))
        return false;
    CTrack* copy = nullptr;
    // A missing destination needs no duplicate, since OnEvent creates the track.
    return !selection->GetSong()->GetTrack(m_destination) || swapper->DupTrack(m_destination, &copy);
}

bool CCmdAudPitchDetect::Apply(CSelection* working)
{
    m_song = working->GetSong();
    m_failed = false;
    if (!working->ForEachEvent(this, false) || m_failed)
        return false;
    // A note is appended when it ends, after wheel events that may be later than its start, hence
    // the sort.
    if (!m_out || m_out->GetEventCount() == 0)
        NoteNothingChanged();  // no audio in the range, or no pitch held long enough
    else
        m_out->Sort();
    return true;
}

int CCmdAudPitchDetect::OnEvent(CSelection*, CStream* clip, int index)
{
    int64_t start = 0, end = 0;
    const CEvent* e = clip->GetEventSamples(index, &start, &end);
    const CAudEvent* audio = e ? e->GetAudEvent() : nullptr;
    if (!audio)
        return walkNext;
    // Both are offsets from the start of the event: for a range of 1000 to 5000 and an event of
    // 2000 to 8000, first is 0 and last 3000.
    const int64_t first = std::max(m_fromSample, start) - start, last = std::min(m_thruSample, end) - start;
    if (last <= first)
        return walkNext;
    // Created at the first audio within the range, so a run that finds none adds neither track nor
    // clip.
    if (!m_out) {
        CTrack* track = m_song->GetTrack(m_destination);
        if (!track) {
            if (m_destination < 0 || !(track = CTrack::Create(m_song, m_destination))) {
                m_failed = true;
                return walkStop;
            }
            NoteTrackInserted(track);
        }
        if (!(m_out = CStream::Create(track, 1, true))) {
            m_failed = true;
            return walkStop;
        }
        NoteStreamInserted(m_out);
    }
    m_position = start + first;
    m_note = -1;
    m_lastBend = 0;
    // What lies before the audio counts as a rest long past, so that a note where the audio
    // begins starts there (from tick 0 a note at the song's start waited the minimum duration).
    const int32_t begin = m_song->SamplesToTicks(m_position);
    m_noteStart = begin - m_minDuration;
    // The extra tick lets a bend through at the very start, because EmitPitch asks for more than
    // the spacing, not for the spacing itself.
    m_lastBendTick = begin - m_bendSpacing - 1;
    m_noteHz = 0;
    // The negative positions make these seven the oldest, so real cycles replace them first. With
    // confidences up to 1, the middle entry has period INT_MIN for the first three cycles, which
    // counts as a rest, and the fourth cycle brings the first real period there.
    const int64_t positions[7] = {-1, -3, -5, -7, -6, -4, -2};
    for (int i = 0; i < 7; ++i)
        m_window[i] = {positions[i], i < 3 ? INT_MIN : INT_MAX, 1.0};
    const int patch = clip->GetTrack() ? clip->GetTrack()->GetPatch() : 0;
    if (!audio->PitchDetect(first, last, m_lowHz, m_highHz, this, patch)) {
        m_failed = true;
        return walkStop;
    }
    // Ends the note still held at the end of the audio; one shorter than the minimum duration is
    // dropped.
    EmitPitch(-1, 0);
    return walkNext;
}

int CCmdAudPitchDetect::OnCycle(int period, double confidence)
{
    // The oldest entry out, the new one in by confidence, ascending.
    int oldest = 0;
    for (int i = 1; i < 7; ++i)
        if (m_window[i].position < m_window[oldest].position)
            oldest = i;
    std::copy(m_window + oldest + 1, m_window + 7, m_window + oldest);
    int at = 0;
    while (at < 6 && m_window[at].confidence < confidence)
        ++at;
    // The ranges overlap, so the shift to the right has to copy from the back.
    std::copy_backward(m_window + at, m_window + 6, m_window + 7);
    m_window[at] = {m_position, period, confidence};

    const int P = m_window[3].period;
    const double C = m_window[3].confidence;
    if (C >= m_threshold && P >= 1) {
        const double f = double(m_song->GetSampleRate()) / P;
        bool bent = false;
        if (m_note >= 0 && m_noteHz > 0) {
            const double deviation = 12.0 * std::log(f / m_noteHz) / std::log(2.0);
            // Within the bend range the current note is kept and only bent: a deviation of half
            // the range gives 4095.
            if (std::fabs(deviation) < m_bendRange) {
                EmitPitch(m_note, static_cast<int>(deviation * 8191 / m_bendRange));
                bent = true;
            }
        }
        if (!bent) {
            // At 44100 Hz a period of 100 is 441 Hz, 0.039 semitones above key 69, which with a
            // bend range of 2 gives bend 160.
            const double g = 12.0 * std::log2(f / 440.0);
            const double n = std::floor(g + 0.5);
            const int key = std::clamp(static_cast<int>(n) + 69, 0, 127);
            EmitPitch(key, static_cast<int>((g - n) * 8191 / m_bendRange));
        }
    } else {
        // Passing the last bend again means an uncertain cycle writes no wheel event.
        EmitPitch(-1, m_lastBend);
    }
    m_position += period;
    return 0;
}

void CCmdAudPitchDetect::EmitPitch(int key, int bend)
{
    const int32_t t = m_song->SamplesToTicks(m_position);
    // A bend that comes too soon is skipped without being remembered, so the next cycle is
    // compared with the bend last written.
    if (bend != m_lastBend && t - m_lastBendTick > m_bendSpacing) {
        CEvent wheel;
        wheel.Init(CEvent::Wheel, t);
        wheel.SetWheelValue(bend + 8192); // 14 bits, 8192 the centre
        m_out->AppendEvent(wheel);
        m_lastBend = bend;
        m_lastBendTick = t;
    }
    // A change counts only once the current note or rest has lasted long enough. With a minimum of
    // 15 and a start at 100, a change at 110 is ignored, while one at 115 ends a note of 15 ticks.
    if (key == m_note || t - m_noteStart < m_minDuration)
        return;
    if (m_note >= 0) {
        CEvent note;
        note.Init(CEvent::Note, m_noteStart);
        note.SetKey(m_note);
        note.SetVelocity(64);
        note.SetDuration(t - m_noteStart);
        m_out->AppendEvent(note);
    }
    m_note = key;
    m_noteStart = t;
    // The exact frequency of the key, not the detected one, so that later bends are measured from
    // what the key itself sounds.
    m_noteHz = key < 0 ? 0 : 440.0 * std::pow(2.0, (key - 69) / 12.0);
}
