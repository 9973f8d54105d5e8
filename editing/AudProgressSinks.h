// The program's two progress sinks for the audio engine: the single sink shows each operation in
// the percent-done box; the nested sink spreads one box over several items the engine processes
// one after another (a command over many audio events), each reporting its own done and total.
// The box itself is the application's: it installs a hook that shows it (none: the sinks only
// answer "go on", as the tools want).
#pragma once

#include "audio/AudProgress.h"

#include <cstdint>

// done of total in the box titled text (cancel offered when cancelAllowed); total 0 closes it.
// Answers 0 when the user cancelled.
using AudPercentDoneHook = int (*)(int64_t done, int64_t total, const char* text, bool cancelAllowed);
AudPercentDoneHook SetAudPercentDoneHook(AudPercentDoneHook hook);

class CSingleAudAdvise : public CAudProgressAdvise {
public:
    int OnProgress(int64_t done, int64_t total, const char* text, int flag) override;
};

class CNestedAudAdvise : public CAudProgressAdvise {
public:
    // Set up before installing: items to process, none finished yet.
    void Begin(int32_t items)
    {
        m_items = items;
        m_finished = 0;
    }
    int32_t GetItems() const { return m_items; }
    int32_t GetFinished() const { return m_finished; }
    int OnProgress(int64_t done, int64_t total, const char* text, int flag) override;

private:
    int32_t m_items = 0;
    int32_t m_finished = 0;
};

CSingleAudAdvise* GetSingleAudAdvise();
CNestedAudAdvise* GetNestedAudAdvise();

// A scope with the nested sink installed for items (when there are any); at its end, also on
// failure, the box is closed if one is open and the single sink is installed again.
class CNestedProgressGuard {
public:
    explicit CNestedProgressGuard(int32_t items);
    ~CNestedProgressGuard();
    CNestedProgressGuard(const CNestedProgressGuard&) = delete;
    CNestedProgressGuard& operator=(const CNestedProgressGuard&) = delete;

private:
    bool m_armed;
};
