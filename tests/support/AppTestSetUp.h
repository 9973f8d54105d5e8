// What an in-process test of the program sets up first: the Qt application, the runtime folder
// inside the test's private home, and message boxes answered OK with their texts kept for the
// test to check. The test sets the box hook back to none in its TearDown.
#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <string>
#include <vector>

inline void SetUpAppTest(const TestHome& home, std::vector<std::string>& boxes)
{
    CUiApp::Ensure();
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    SetMessageBoxHook([&boxes](const QString& text, const QString&, unsigned) {
        boxes.push_back(text.toStdString());
        return IDOK;
    });
}
