// The picture shown while the program starts without a file; it closes once the main window is
// up and its minimum time has passed, without holding up the start.
#pragma once

#include <QWidget>

#include <cstdint>

class CSplashWnd : public QWidget {
public:
    // Shows the splash for at least minimumMs; null when the display cannot show it.
    static CSplashWnd* ShowSplash(int minimumMs);
    // Closes it now (noWait) or when its minimum time has passed.
    void HideSplash(bool noWait);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWnd();
    int64_t m_closeAfter = 0;
};
