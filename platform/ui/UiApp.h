// Starts Qt for the program and for widget tests; without a display it runs offscreen.
#pragma once

class QApplication;

class CUiApp {
public:
    // The running QApplication, created on first call (argc/argv are kept for Qt's lifetime).
    static QApplication& Ensure(int argc = 0, char** argv = nullptr);
};
