// Progress of the engine's long operations (imports, exports, bundles): the program installs a
// sink, and every such operation tells it how far it got and asks whether to go on. A cancel
// fails the operation with the last error AUD_ERR_CANCELLED and leaves no file of it behind.
// Operations report from the thread that called them to the sink that thread installed: the sink
// is each thread's own (the user-interface thread's in the program; other threads have none).
#pragma once

#include <cstdint>

class CAudProgressAdvise {
public:
    virtual ~CAudProgressAdvise() = default;
    // done of total; total 0 when the operation (or one item of it) ended, whatever its result.
    // flag 1: the operation can be cancelled. Nonzero to go on, 0 to cancel.
    virtual int OnProgress(int64_t done, int64_t total, const char* text, int flag) = 0;
};

// The calling thread's sink (none: its operations run to their end unasked).
void AudSetProgressAdvise(CAudProgressAdvise* sink);
CAudProgressAdvise* AudGetProgressAdvise();

// One operation's reports to the sink installed when it began; the end (total 0) is reported when
// the scope ends, if anything was reported.
class CAudProgressScope {
public:
    CAudProgressScope(int64_t total, int textId);
    ~CAudProgressScope();
    CAudProgressScope(const CAudProgressScope&) = delete;
    CAudProgressScope& operator=(const CAudProgressScope&) = delete;

    // False when the user cancelled (the last error is then AUD_ERR_CANCELLED); reports only when
    // the percentage changed, so a caller may ask for every block.
    bool Report(int64_t done);

private:
    CAudProgressAdvise* m_sink;
    int64_t m_total;
    const char* m_text;
    int m_lastPercent = -1;
    bool m_reported = false;
};

// What the operations tell the sink (string table ids).
enum {
    IDS_AUD_IMPORTING = 45001, IDS_AUD_EXPORTING = 45002, IDS_AUD_READING_BUNDLE = 45003,
    IDS_AUD_WRITING_BUNDLE = 45004, IDS_AUD_PROCESSING = 45005,
};
