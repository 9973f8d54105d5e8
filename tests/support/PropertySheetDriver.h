// Drives the next property sheet a command shows: the sheet runs modally, so the test's part is
// called from the event loop once the sheet is the active modal window.
#pragma once

#include "ui/GenPropertySheet.h"

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs run (which shows the sheet); drive gets the sheet once it shows and must end it. False
// when no sheet showed.
inline bool DriveNextPropertySheet(const std::function<void()>& run, const std::function<void(CGenPropertySheet&)>& drive)
{
    QTimer driver;
    driver.setInterval(20);
    bool driven = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* sheet = dynamic_cast<CGenPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet || driven)
            return;
        driven = true;
        driver.stop();
        drive(*sheet);
    });
    driver.start();
    run();
    return driven;
}
