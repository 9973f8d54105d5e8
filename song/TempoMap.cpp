// Tempo map storage, edits and time conversions.
#include "song/TempoMap.h"

#include "platform/sys/DropFrame.h"
#include "song/MeterKeyMap.h"
#include "song/TimeFields.h"
#include "song/TimeMapRangeEdit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Ticks start at 0.
using TempoRangeEdit = TimeMapRangeEdit<CTempoMap, TempoEntry, &TempoEntry::tick, 0>;

// An entry as the map stores it.
TempoEntry Sanitized(const CTempoMap&, TempoEntry entry)
{
    entry.tick = std::max(entry.tick, 0);
    entry.tempo = std::max(entry.tempo, CTempoMap::kMinTempo);
    return entry;
}

using i128 = __int128;

constexpr int kDefaultRate = 44100;
constexpr int kRefTimeRate = 44100;  // reference time always passes through samples at this rate
// One reference time unit is 100 nanoseconds.
constexpr int64_t kRefUnitsPerSecond = 10000000;

int SaturateInt(i128 v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int64_t Saturate64(i128 v)
{
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Truncating division; 128-bit only when the operands do not fit 64 bits, which keeps the
// common conversions on the fast path.
i128 Div(i128 n, i128 d)
{
    // The casts there and back test whether each operand survives in 64 bits.
    if (n == static_cast<int64_t>(n) && d == static_cast<int64_t>(d))
        return static_cast<int64_t>(n) / static_cast<int64_t>(d);
    return n / d;
}

} // namespace

uint32_t TempoToUsPerQuarter(int tempo)
{
    // Guarded here too: a tempo below 2 would overflow the 32-bit quotient or divide by zero.
    const uint64_t t = static_cast<uint64_t>(std::max(tempo, CTempoMap::kMinTempo));
    // Tempo counts hundredths of a beat per minute, so 12000 gives 500000 microseconds. Adding t /
    // 2 rounds to nearest: 7000 gives 857143, not 857142.
    return static_cast<uint32_t>((6000000000ull + t / 2) / t);
}

int UsPerQuarterToTempo(uint32_t us)
{
    if (us == 0)
        return INT_MAX;
    // Works on half the dividend, so the tempo is 2 * q plus twice the remaining fraction, rounded
    // to 0, 1 or 2. For us = 857143, q is 3499 and rem 856643; 4 * rem exceeds 3 * us, so r is 2
    // and the result is 7000.
    const uint64_t q = 3000000000ull / us;
    const uint64_t rem = 3000000000ull % us;
    uint64_t r = 1;
    if (4 * rem < us)
        r = 0;
    else if (4 * rem >= 3ull * us)
        r = 2;
    // Lengths of 1 or 2 microseconds would not fit a signed tempo.
    return static_cast<int>(std::min<uint64_t>(2 * q + r, INT_MAX));
}

int FramesToDropLabels(int frames)
{
    return SaturateInt(DropFramesToLabels(frames));
}

int DropLabelsToFrames(int labels)
{
    return SaturateInt(DropLabelsToFrames64(labels));
}

// ---- lifetime -------------------------------------------------------------------------------

CTempoMap* CTempoMap::Create(ITimeMapHost* song)
{
    return Make(song, [](CTempoMap& map) { return map.m_entries.InitOne(TempoEntry{}); });
}

CTempoMap* CTempoMap::Clone(ITimeMapHost* song) const
{
    return Make(song, [this](CTempoMap& map) {
        if (!map.m_entries.AssignFrom(m_entries))
            return false;
        CopySettingsTo(map);
        return true;
    });
}

// Each map keeps its own host, so both hosts have to be told. Stored accTime values stay valid,
// since they depend only on the entries that move with them.
void CTempoMap::Swap(CTempoMap& other)
{
    std::swap(m_smpteFormat, other.m_smpteFormat);
    std::swap(m_smpteOffset, other.m_smpteOffset);
    std::swap(m_selectedRatio, other.m_selectedRatio);
    std::swap(m_ratios, other.m_ratios);
    m_entries.Swap(other.m_entries);
    NotifyChanged();
    other.NotifyChanged();
}

bool CTempoMap::Differs(const CTempoMap& other) const
{
    if (m_entries.Count() != other.m_entries.Count())
        return true;
    // Two maps without entries count as equal whatever their settings. The tempo ratios are not
    // compared at all.
    if (m_entries.Count() == 0)
        return false;
    return m_smpteFormat != other.m_smpteFormat || m_smpteOffset != other.m_smpteOffset ||
           !m_entries.SameAs(other.m_entries);
}

void CTempoMap::CopySettingsTo(CTempoMap& other) const
{
    // Writes the fields directly, so the other map's host gets no callback for them.
    other.m_smpteFormat = m_smpteFormat;
    other.m_smpteOffset = m_smpteOffset;
    other.m_selectedRatio = m_selectedRatio;
    std::copy(std::begin(m_ratios), std::end(m_ratios), other.m_ratios);
}

// ---- settings -------------------------------------------------------------------------------

void CTempoMap::SetSmpteFormat(int format)
{
    // No Recalc is needed, because accTime does not depend on the frame rate. The offset keeps its
    // frame count, so the same number stands for another time after a change of rate.
    m_smpteFormat = format;
    if (m_pHost)
        m_pHost->OnSmpteFormatChanged(format);
}

void CTempoMap::SetSmpteOffset(int frames)
{
    m_smpteOffset = frames;
    if (m_pHost) {
        int h, m, s, f;
        // The host receives the offset split by the current format, so when both settings change,
        // the format has to be set first.
        FramesToHMSF(frames, h, m, s, f);
        m_pHost->OnSmpteOffsetChanged(h, m, s, f, 0);
    }
}

int CTempoMap::GetFrameRate100() const
{
    switch (m_smpteFormat) {
    case smpte24: return 2400;
    case smpte25: return 2500;
    case smpte30Drop: return 2997;
    default: return 3000;
    }
}

int CTempoMap::GetNominalFps() const
{
    // Drop frame labels count 30 to the second, whereas 2997 / 100 would truncate to 29.
    return m_smpteFormat == smpte30Drop ? 30 : GetFrameRate100() / 100;
}

int CTempoMap::GetSmpteRateBits() const
{
    // The rate code sits in bits 5 and 6, as in the hours byte of MIDI time code, leaving the low
    // five bits for the hour.
    switch (m_smpteFormat) {
    case smpte24: return 0x00;
    case smpte25: return 0x20;
    case smpte30Drop: return 0x40;
    default: return 0x60;
    }
}

int CTempoMap::GetTempoRatioAt(int index) const
{
    // 0 marks a bad index; SetTempoRatio clamps to 1 and above, so it never stores that value.
    return index >= 0 && index < 3 ? m_ratios[index] : 0;
}

void CTempoMap::SetTempoRatio(int index, int value)
{
    if (index < 0 || index >= 3)
        return;
    m_ratios[index] = std::clamp(value, 1, 255);
    // The host is handed GetTempoRatio(), not the value just stored.
    if (m_pHost)
        m_pHost->OnTempoRatioChanged(GetTempoRatio());
}

void CTempoMap::SelectTempoRatio(int index)
{
    if (index < 0 || index >= 3)
        return;
    m_selectedRatio = index;
    if (m_pHost)
        m_pHost->OnTempoRatioChanged(GetTempoRatio());
}

int CTempoMap::Rate(int rate) const
{
    // A rate of 0 or less asks for the host's sample rate, with 44100 as the fallback when there
    // is no host or it reports none. The result is always positive, so callers can divide by it.
    if (rate > 0)
        return rate;
    const int songRate = m_pHost ? m_pHost->GetHostSampleRate() : kDefaultRate;
    return songRate > 0 ? songRate : kDefaultRate;
}

void CTempoMap::NotifyChanged()
{
    if (m_pHost)
        m_pHost->OnTempoMapChanged(*this);
}

// ---- entries --------------------------------------------------------------------------------

bool CTempoMap::InsertEntry(const TempoEntry& entry, int* index)
{
    int i;
    if (!m_entries.Put(Sanitized(*this, entry), &i))
        return false;
    // Entries before i keep their accTime, since each one depends only on those ahead of it.
    Recalc(i);
    if (index)
        *index = i;
    return true;
}

bool CTempoMap::SetEntry(int index, const TempoEntry& entry, bool recalc)
{
    if (index < 0 || index >= m_entries.Count())
        return false;
    // The tick is not compared with the neighbours; the caller must keep ticks ascending, as the
    // searches rely on it. With recalc false, accTime holds whatever the caller passed and the
    // host is not told, so a batch of edits must end with a recalculation from the lowest changed
    // index.
    m_entries[index] = entry;
    m_entries[index].tick = std::max(entry.tick, 0);
    m_entries[index].tempo = std::max(entry.tempo, kMinTempo);
    if (recalc)
        Recalc(index);
    return true;
}

void CTempoMap::ResetTo(const TempoEntry& entry)
{
    m_entries.SetCount(1);
    m_entries[0] = entry;
    // The tick needs no clamping here because Recalc(0) sets it to 0.
    m_entries[0].tempo = std::max(entry.tempo, kMinTempo);
    m_entries.ShrinkToFit();
    Recalc(0);
}

void CTempoMap::Recalc(int from)
{
    // The map must hold at least one entry, and the first is pinned to tick 0 and time 0 so that
    // later positions have an entry to count from.
    if (from <= 0) {
        m_entries[0].tick = 0;
        m_entries[0].accTime = 0;
        from = 1;
    }
    for (int i = from; i < m_entries.Count(); ++i) {
        const TempoEntry& prev = m_entries[i - 1];
        // accTime is microseconds multiplied by the timebase, which keeps the sums exact without a
        // division. At tempo 12000 an entry at tick 1920 gets 1920 * 500000 = 960000000; with a
        // timebase of 480 that is 2000000 microseconds, or 2 seconds. When from is above 0, the
        // entry before it must already be right.
        m_entries[i].accTime =
            prev.accTime + static_cast<int64_t>(m_entries[i].tick - prev.tick) *
                               static_cast<int64_t>(TempoToUsPerQuarter(prev.tempo));
    }
    NotifyChanged();
}

int CTempoMap::GetSoundingTempo(int index) const
{
    if (index < 0 || index >= m_entries.Count() || !m_pHost)
        return -1;
    int now = 0;
    // Only the entry in force at the playing position reports its tempo; the others give -1, as
    // does a stopped song.
    if (m_pHost->GetHostPlayingNow(now) && index == IndexAtTick(now))
        return m_entries[index].tempo;
    return -1;
}

// ---- range edits ----------------------------------------------------------------------------

bool CTempoMap::CopyRange(CTempoMap& dest, int from, int thru, bool* touched) const
{
    return TempoRangeEdit::Copy(*this, dest, from, thru, touched,
                                [this](CTempoMap& d) { CopySettingsTo(d); }, Sanitized);
}

bool CTempoMap::CutRange(CTempoMap* dest, int from, int thru, bool closeGap, bool* touched)
{
    return TempoRangeEdit::Cut(*this, dest, from, thru, closeGap, touched,
                               [this](CTempoMap& d) { CopySettingsTo(d); }, Sanitized);
}

bool CTempoMap::PasteRange(const CTempoMap& src, int at, int count, int length, bool insert)
{
    return TempoRangeEdit::Paste(*this, src, at, count, length, insert, Sanitized);
}

// ---- searches -------------------------------------------------------------------------------

int CTempoMap::IndexAtTick(int tick) const
{
    return m_entries.IndexAtPos(tick);
}

int CTempoMap::IndexAtTime(int64_t time) const
{
    // Searching by accTime works because it rises with the tick: a quarter never rounds down to 0
    // microseconds, even at the largest tempo.
    return m_entries.LastAtOrBefore(&TempoEntry::accTime, time);
}

int CTempoMap::IndexAtFrames(int frames) const
{
    const int fr100 = GetFrameRate100();
    // Converts frames to the unit of accTime. The factor is a million microseconds times 100, as
    // the rate is in hundredths: 25 frames past the offset at 2500 with timebase 480 give
    // 480000000, one second.
    const i128 n = (static_cast<i128>(frames) - m_smpteOffset) * 100000000 * Timebase();
    return IndexAtTime(Saturate64(Div(n + fr100 / 2, fr100)));
}

int CTempoMap::IndexAtSamples(int samples, int rate) const
{
    rate = Rate(rate);
    const i128 n = static_cast<i128>(samples) * 1000000 * Timebase();
    return IndexAtTime(Saturate64(Div(n + rate / 2, rate)));
}

// ---- conversions ----------------------------------------------------------------------------

int64_t CTempoMap::TicksToTime(int tick) const
{
    const TempoEntry& e = m_entries[IndexAtTick(tick)];
    // Only the last stretch is computed, at the tempo of the entry in force; accTime already
    // covers everything before it.
    return (static_cast<int64_t>(tick) - e.tick) * static_cast<int64_t>(TempoToUsPerQuarter(e.tempo)) +
           e.accTime;
}

int CTempoMap::TicksToFrames(int tick) const
{
    const i128 d = static_cast<i128>(100000000) * Timebase();
    const i128 n = static_cast<i128>(TicksToTime(tick)) * GetFrameRate100();
    // Half the divisor rounds to the nearest frame. The offset is added after the division, being
    // in whole frames already.
    return SaturateInt(Div(n + d / 2, d) + m_smpteOffset);
}

int CTempoMap::FramesToTicks(int frames, int rounding) const
{
    const int fr100 = GetFrameRate100();
    const TempoEntry& e = m_entries[IndexAtFrames(frames)];
    // Both sides are scaled by fr100 instead of dividing the time first, so the result is rounded
    // only once. IndexAtFrames rounds, so it may pick an entry starting a hair after the frame; n
    // is then slightly negative and q still comes out as 0, giving that entry's own tick.
    const i128 t = (static_cast<i128>(frames) - m_smpteOffset) * 100000000 * Timebase();
    const i128 n = t - static_cast<i128>(e.accTime) * fr100;
    const i128 d = static_cast<i128>(TempoToUsPerQuarter(e.tempo)) * fr100;
    i128 q;
    // Frame 1 at 25 fps, tempo 12000, timebase 480 and no offset lies at tick 38.4: nearest and
    // down give 38, up gives 39.
    if (rounding == roundNearest)
        q = Div(n + d / 2, d);
    else if (rounding == roundUp)
        q = Div(n + d - 1, d);
    else
        q = Div(n, d);
    return SaturateInt(e.tick + q);
}

int CTempoMap::TicksToSamples(int tick, int rate) const
{
    rate = Rate(rate);
    const i128 d = static_cast<i128>(1000000) * Timebase();
    const i128 n = static_cast<i128>(TicksToTime(tick)) * rate;
    return SaturateInt(Div(n + d / 2, d));
}

int CTempoMap::SamplesToTicks(int samples, int rate) const
{
    // Resolved once, so that the entry search and the arithmetic below use the same rate.
    rate = Rate(rate);
    const TempoEntry& e = m_entries[IndexAtSamples(samples, rate)];
    const i128 n = static_cast<i128>(samples) * 1000000 * Timebase() -
                   static_cast<i128>(e.accTime) * rate;
    const i128 d = static_cast<i128>(TempoToUsPerQuarter(e.tempo)) * rate;
    return SaturateInt(e.tick + Div(n + d / 2, d));
}

int64_t CTempoMap::SamplesToRefTime(int samples, int rate) const
{
    // An int times ten million fits 64 bits, so no wider type is needed. The division truncates:
    // sample 1 at 44100 gives 226.
    return static_cast<int64_t>(samples) * kRefUnitsPerSecond / Rate(rate);
}

int CTempoMap::RefTimeToSamples(int64_t refTime, int rate) const
{
    return SaturateInt(Div(static_cast<i128>(refTime) * Rate(rate), kRefUnitsPerSecond));
}

int64_t CTempoMap::TicksToRefTime(int tick) const
{
    // Both directions use the fixed rate, so the result does not change with the host's sample
    // rate, but it is limited to whole samples.
    return SamplesToRefTime(TicksToSamples(tick, kRefTimeRate), kRefTimeRate);
}

int CTempoMap::RefTimeToTicks(int64_t refTime) const
{
    return SamplesToTicks(RefTimeToSamples(refTime, kRefTimeRate), kRefTimeRate);
}

int CTempoMap::RefTimeToFrames(int64_t refTime, int fps) const
{
    if (fps > 0)
        return SaturateInt(Div(static_cast<i128>(refTime) * fps, kRefUnitsPerSecond));
    // In drop frame format the time is first counted as labels at 30 per second and then turned
    // into real frames: ten minutes make 18000 labels, of which 18 are skipped, leaving 17982
    // frames.
    const int n = SaturateInt(Div(static_cast<i128>(refTime) * GetNominalFps(), kRefUnitsPerSecond));
    return m_smpteFormat == smpte30Drop ? DropLabelsToFrames(n) : n;
}

int64_t CTempoMap::FramesToRefTime(int frames, int fps) const
{
    if (fps <= 0) {
        fps = GetNominalFps();
        // Reverses RefTimeToFrames, so the labels must be made before dividing by the nominal 30.
        // An explicit fps skips this and takes frames as a plain count.
        if (m_smpteFormat == smpte30Drop)
            frames = FramesToDropLabels(frames);
    }
    return static_cast<int64_t>(frames) * kRefUnitsPerSecond / fps;
}

// ---- SMPTE text -----------------------------------------------------------------------------

void CTempoMap::FramesToHMSF(int frames, int& hours, int& minutes, int& seconds, int& fr) const
{
    // The split below works on labels; real drop frames divided by 30 would lag behind the clock
    // time. At 25 fps, 90125 frames are 3605 seconds, or 01:00:05:00, and hours wrap at 24.
    if (m_smpteFormat == smpte30Drop)
        frames = FramesToDropLabels(frames);
    const int n = GetNominalFps();
    fr = frames % n;
    seconds = (frames / n) % 60;
    minutes = (frames / n / 60) % 60;
    hours = (frames / n / 3600) % 24;
}

int CTempoMap::HMSFToFrames(int hours, int minutes, int seconds, int fr, bool clampToOffset) const
{
    const i128 secs = static_cast<i128>(hours) * 3600 + static_cast<i128>(minutes) * 60 + seconds;
    // Fields are not limited to their usual ranges, so 75 seconds simply carry into the next
    // minute. The wide sum lets oversized values saturate instead of overflowing.
    int n = SaturateInt(fr + GetNominalFps() * secs);
    if (m_smpteFormat == smpte30Drop)
        n = DropLabelsToFrames(n);
    // A time before the offset lies ahead of tick 0, so on request it is moved to the song's
    // start.
    if (clampToOffset && n < m_smpteOffset)
        return m_smpteOffset;
    return n;
}

std::string CTempoMap::FormatSmpte(int tick) const
{
    int h, m, s, f;
    FramesToHMSF(TicksToFrames(tick), h, m, s, f);
    // Room for four full-length ints of 11 characters, three colons and the terminator.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%02d", h, m, s, f);
    return buffer;
}

void CTempoMap::ParseSmpte(const char* text, int& hours, int& minutes, int& seconds, int& fr) const
{
    int* const fields[4] = {&hours, &minutes, &seconds, &fr};
    // Cleared first, so that a field the text does not supply reads as 0.
    for (int* f : fields)
        *f = 0;
    ReadTimeFields(text, fields, 4);
    // Only hours are capped here; large minutes, seconds or frames are carried over by
    // HMSFToFrames.
    if (hours > 23)
        hours = 23;
}

bool CTempoMap::ParseSmpteToMBT(const char* text, int& measure, int& beat, int& tick) const
{
    CMeterKeyMap* meter = m_pHost ? m_pHost->GetHostMeterKeyMap() : nullptr;
    // Measures need the host's meter map; without one the outputs are left untouched.
    if (!meter)
        return false;
    int h, m, s, f;
    ParseSmpte(text, h, m, s, f);
    // Clamping to the offset keeps a time typed before the song's start from becoming a negative
    // tick.
    const int ticks = FramesToTicks(HMSFToFrames(h, m, s, f, true), roundNearest);
    meter->TicksToMBT(ticks, measure, beat, tick);
    return true;
}
