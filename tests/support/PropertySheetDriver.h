// Drives the next property sheet a command shows: the sheet runs modally, so the test's part is
// called from the event loop once the sheet is the active modal window.
#pragma once

#include "support/ModalAnswer.h"
#include "ui/GenPropertySheet.h"

#include <functional>

// Runs run (which shows the sheet); drive gets the sheet once it shows and must end it. False
// when no sheet showed.
inline bool DriveNextPropertySheet(const std::function<void()>& run, const std::function<void(CGenPropertySheet&)>& drive)
{
    ModalAnswers<CGenPropertySheet> driver([&](CGenPropertySheet* sheet) { drive(*sheet); }, 20);
    run();
    return driver.Done();
}
