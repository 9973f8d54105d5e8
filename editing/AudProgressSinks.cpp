/*
 * Passes the audio engine's progress to an installed hook, either operation by operation or as one
 * box over several items. CNestedProgressGuard sets the item count and installs the nested sink,
 * and its end puts the single sink back. Both share g_nestedBoxOpen: OnProgress updates it, and
 * the guard closes the box if it is still set.
 */
#include "editing/AudProgressSinks.h"

#include <atomic>

namespace {

std::atomic<AudPercentDoneHook> g_percentHook{nullptr};
// Whether the nested sink's box is open (a report with a total went out and no close yet).
bool g_nestedBoxOpen = false;

int ShowPercent(int64_t done, int64_t total, const char* text, bool cancelAllowed)
{
    AudPercentDoneHook hook = g_percentHook.load();
    return hook ? hook(done, total, text ? text : "", cancelAllowed) : 1;
}

} // namespace

AudPercentDoneHook SetAudPercentDoneHook(AudPercentDoneHook hook) { return g_percentHook.exchange(hook); }

int CSingleAudAdvise::OnProgress(int64_t done, int64_t total, const char* text, int flag)
{
    // A negative total is passed on as 0, which closes the box.
    return ShowPercent(done, total <= 0 ? 0 : total, text, flag != 0);
}

int CNestedAudAdvise::OnProgress(int64_t done, int64_t total, const char* text, int flag)
{
    if (total == 0) {
        // One item finished: the box stays open until the last one.
        ++m_finished;
        if (m_finished < m_items)
            return 1;
    }
    const int64_t items = m_items > 0 ? m_items : 1;
    // Finished items are counted at the current item's total: with 4 items and 1 finished, 50 of
    // 100 is shown as 150 of 400.
    const int result = total == 0 ? ShowPercent(0, 0, text, flag != 0)
                                   : ShowPercent(done + total * m_finished, total * items, text, flag != 0);
    g_nestedBoxOpen = total != 0 && m_finished < m_items;
    return result;
}

CSingleAudAdvise* GetSingleAudAdvise()
{
    static CSingleAudAdvise sink;
    return &sink;
}

CNestedAudAdvise* GetNestedAudAdvise()
{
    static CNestedAudAdvise sink;
    return &sink;
}

CNestedProgressGuard::CNestedProgressGuard(int32_t items) : m_armed(items > 0)
{
    if (!m_armed)
        return;
    GetNestedAudAdvise()->Begin(items);
    g_nestedBoxOpen = false;
    AudSetProgressAdvise(GetNestedAudAdvise());
}

CNestedProgressGuard::~CNestedProgressGuard()
{
    if (!m_armed)
        return;
    if (g_nestedBoxOpen)
        ShowPercent(0, 0, "", false);
    g_nestedBoxOpen = false;
    AudSetProgressAdvise(GetSingleAudAdvise());
}
