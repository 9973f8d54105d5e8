// The options of Insert Series of Controllers, one record for the whole run, in the order of the
// script arguments.
#pragma once

#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropTime.h"

enum ESeriesKind { seriesWheel = 0, seriesController = 1, seriesRpn = 2, seriesNrpn = 3 };

struct SeriesOfControllersOptions {
    CPropTime from{0, 0, INT32_MAX};
    CPropTime thru{0, 0, INT32_MAX};
    CPropInt number{7, INT32_MIN, INT32_MAX};
    CPropInt channel{1, 1, 16};
    CPropInt begin{0, -8192, 8191};
    CPropInt end{0, -8192, 8191};
    CPropEnum<ESeriesKind> kind{seriesController, seriesWheel, seriesNrpn};

    static SeriesOfControllersOptions& Shared();
    // The value range of a kind: wheel -8192..8191, controller 0..127, RPN and NRPN 0..16383.
    static void ValueRange(int kind, int32_t& min, int32_t& max);
};
