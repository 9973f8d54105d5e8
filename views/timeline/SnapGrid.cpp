/*
 * Rounds song times to a grid and audio positions to zero crossings. The time functions share
 * MeasureAround, which finds the measure through the owner's song and replaces the one-measure
 * grid value by that measure's real length; without a song they do not snap. The grid is kept in
 * ticks of m_gridTimebase, so Rescale has to follow a change of the song's timebase.
 */
#include "views/timeline/SnapGrid.h"

#include "document/TunemillDoc.h"
#include "audio/AudEvent.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "views/timeline/SnapDlg.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// At timebase 120 the divisor 4000 gives 120 ticks and 6000 gives 80. The divisor 1 gives 480000,
// which equals kMeasureFactor x 120 and so stands for a whole measure. The order is also the order
// of the dialog's list.
const CSnapGrid::SStandard kStandards[CSnapGrid::kStandardCount] = {
    {1, 16532},     {1000, 16521},  {2000, 16522},  {3000, 16530},  {4000, 16523},  {6000, 16531},
    {8000, 16524},  {12000, 16525}, {16000, 16526}, {24000, 16527}, {32000, 16528}, {48000, 16529},
};

// a x b / c rounded half away from zero, as the timebase change of a grid wants.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    int64_t p = a * b;
    const bool negative = (p < 0) != (c < 0);
    p = std::llabs(p);
    const int64_t d = std::llabs(c);
    // Adding half the divisor rounds: 15 ticks taken from timebase 120 to 100 are 12.5 and become
    // (1500 + 60) / 120 = 13.
    int64_t q = (p + d / 2) / d;
    if (negative)
        q = -q;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

bool IsPositive(int32_t v) { return v > 0; }

} // namespace

const CSnapGrid::SStandard& CSnapGrid::Standard(int index)
{
    return kStandards[std::clamp(index, 0, kStandardCount - 1)];
}

int CSnapGrid::StandardGrid(int index, int timebase)
{
    return static_cast<int>(int64_t(timebase) * 4 * 1000 / Standard(index).divisor);
}

CSnapGrid::~CSnapGrid() = default;

void CSnapGrid::Init(bool offerNone, bool offerEvents)
{
    m_owner = nullptr;
    // A grid of -1 snaps nothing, so times pass unchanged until a grid is set.
    m_grid = -1;
    m_gridTimebase = 120;
    m_enabled = true;
    m_offerNone = offerNone;
    m_zeroCrossing = false;
    m_offerEvents = offerEvents;
    m_samples.reset();
}

bool CSnapGrid::MeasureAround(int32_t t, int32_t& m, int32_t& n, int32_t& g) const
{
    CSeq* song = m_owner ? m_owner->GetSong() : nullptr;
    CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map)
        return false;  // no song yet: nothing to snap against
    m = map->MBTToTicks(map->MeasureAt(t), 1, 0);
    n = map->NextMeasureStart(m);
    g = m_grid;
    // Compared with the song's present timebase, not m_gridTimebase, so a measure grid is
    // recognised only once it has been rescaled along with the song.
    if (int64_t(g) == int64_t(kMeasureFactor) * song->GetTimebase())
        g = n - m;
    return g > 0;
}

int32_t CSnapGrid::SnapTime(int32_t t) const
{
    t = std::max<int32_t>(t, 0);
    if (!m_enabled || m_grid <= 1)
        return t;
    int32_t m = 0, n = 0, g = 0;
    if (!MeasureAround(t, m, n, g))
        return t;
    // With a measure from 0 to 1440 and a step of 500, t = 1430 gives (1430 + 250) / 500 = 3
    // steps, or 1500, which the next line cuts to 1440.
    const int64_t s = m + int64_t(g) * ((int64_t(t) - m + g / 2) / g);
    return s >= n ? n : static_cast<int32_t>(s);
}

int32_t CSnapGrid::SnapAbsolute(int32_t t) const
{
    t = std::max<int32_t>(t, 0);
    if (!m_enabled || m_grid <= 1)
        return t;
    int32_t m = 0, n = 0, g = 0;
    if (!MeasureAround(t, m, n, g))
        return t;
    // Where measures are 1440 long and the step is 960, t = 1500 goes to 1920 here, while
    // SnapTime, counting from 1440, returns 1440.
    const int64_t s = int64_t(g) * ((int64_t(t) + g / 2) / g);
    return s >= n ? n : static_cast<int32_t>(s);
}

int32_t CSnapGrid::GridLengthAt(int32_t t) const
{
    if (!m_enabled || m_grid < 2)
        return 0;
    int32_t m = 0, n = 0, g = 0;
    if (!MeasureAround(std::max<int32_t>(t, 0), m, n, g))
        return 0;
    // The one-measure value is far larger than a measure, so the minimum turns it into the
    // measure's length.
    return std::min<int32_t>(m_grid, n - m);
}

void CSnapGrid::Rescale(int oldTb, int newTb)
{
    // A grid kept in another timebase is left alone, which also stops a repeated call with the
    // same pair from scaling it twice.
    if (m_gridTimebase != oldTb || newTb == oldTb)
        return;
    if (m_grid > 1)
        m_grid = MulDivRound(m_grid, newTb, oldTb);
    m_gridTimebase = newTb;
}

bool CSnapGrid::EnableZeroCrossing(bool on)
{
    if (on) {
        // The allocation may fail without throwing; zero-crossing snapping then stays off and the
        // result says so.
        if (!m_samples)
            m_samples.reset(new (std::nothrow) int32_t[kSampleBufferSize]);
        m_zeroCrossing = m_samples != nullptr;
    } else {
        m_samples.reset();
        m_zeroCrossing = false;
    }
    return m_zeroCrossing;
}

int64_t CSnapGrid::SnapToZeroCrossing(const CAudEvent* event, int64_t a) const
{
    if (!m_zeroCrossing || !m_samples || !event)
        return a;
    // The window stays inside the clip: its last sample is at length - 1.
    const int64_t length = event->GetDuration();
    if (a < 0 || a >= length)
        return a;
    // At most 2048 samples on either side plus the position itself, which is exactly
    // kSampleBufferSize; widening the window needs a larger buffer.
    const int64_t c = std::max<int64_t>(a - 2048, 0);
    const int64_t e = std::min<int64_t>(a + 2048, length - 1);
    int32_t* v = m_samples.get();
    if (!event->GetWaveDataLong(c, e, v))
        return a;
    const int64_t k = a - c, last = e - c;

    int64_t forward = -1;
    for (int64_t i = k; i < last; ++i) {
        // A crossing is an exact zero or a change of sign towards the next sample. Of the two
        // samples, the one nearer the position is taken, in both directions.
        if (v[i] == 0 || (i < last - 1 && IsPositive(v[i]) != IsPositive(v[i + 1]))) {
            forward = i;
            break;
        }
    }
    int64_t backward = -1;
    for (int64_t j = k; j >= 0; --j) {
        if (v[j] == 0 || (j > 0 && IsPositive(v[j]) != IsPositive(v[j - 1]))) {
            backward = j;
            break;
        }
    }
    if (forward < 0 && backward < 0)
        return a;
    if (backward < 0)
        return c + forward;
    if (forward < 0)
        return c + backward;
    // When both crossings are equally far away, the earlier one wins.
    return (c + forward - a) < (a - c - backward) ? c + forward : c + backward;
}

bool CSnapGrid::RunDialog(int firstIndex, int lastIndex, int* moveMode)
{
    CSnapDlg dlg(m_grid, m_offerNone, m_offerEvents, m_gridTimebase, firstIndex, lastIndex, moveMode, nullptr);
    if (dlg.DoModal() != 1)
        return false;
    m_grid = dlg.GetGrid();
    return true;
}
