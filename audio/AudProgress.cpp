#include "audio/AudProgress.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEngine.h"

#include <algorithm>

namespace {

// The sink the calling thread installed: each thread's own, so that an operation on another
// thread never reports into the box of the thread that installed it.
thread_local CAudProgressAdvise* g_progressSink = nullptr;

} // namespace

void AudSetProgressAdvise(CAudProgressAdvise* sink) { g_progressSink = sink; }
CAudProgressAdvise* AudGetProgressAdvise() { return g_progressSink; }

CAudProgressScope::CAudProgressScope(int64_t total, int textId)
    : m_sink(g_progressSink), m_total(total > 0 ? total : 1), m_text(m_sink ? GetResString(GetResourceModule(), textId) : "")
{
    if (!m_text)
        m_text = "";
}

CAudProgressScope::~CAudProgressScope()
{
    if (m_sink && m_reported)
        m_sink->OnProgress(0, 0, m_text, 1);
}

bool CAudProgressScope::Report(int64_t done)
{
    if (!m_sink)
        return true;
    const int percent = static_cast<int>(std::min<int64_t>(100, std::max<int64_t>(0, done) * 100 / m_total));
    if (percent == m_lastPercent)
        return true;
    m_lastPercent = percent;
    m_reported = true;
    if (m_sink->OnProgress(done, m_total, m_text, 1) != 0)
        return true;
    AudSetLastError(AUD_ERR_CANCELLED);
    return false;
}
