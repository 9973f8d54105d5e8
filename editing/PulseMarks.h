// Where Extract Timing's Audition shows the pulses it found: the active audio view's marks. The
// audio view is one such mark holder; the application installs a host that answers the active
// one. The default host answers none, so without a view there is nothing to audition.
#pragma once

#include "QRVUtil/Installed.h"

#include <cstdint>
#include <vector>

class IPulseMarks {
public:
    virtual ~IPulseMarks() = default;
    // {sample, level} pairs; a mark at each pair's sample until hidden.
    virtual void ShowPulseMarks(const std::vector<int64_t>& pairs) = 0;
    virtual void HidePulseMarks() = 0;
};

class IPulseMarksHost : public CInstalled<IPulseMarksHost> {
public:
    virtual ~IPulseMarksHost() = default;
    // The active audio view, or null.
    virtual IPulseMarks* GetActivePulseMarks() { return nullptr; }
};
