/*
 * Puts the main window into and out of a state where a long wait can be cancelled from the
 * keyboard. One flag marks the state: BeginCancelMode sets it, PollCancelKey dispatches events
 * under a temporary key filter, and EndCancelMode restores font and focus. The mode does not nest:
 * a second begin is ignored and the first end closes it.
 */
#include "app/CancelMode.h"

#include "app/MainFrame.h"
#include "app/TunemillApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

namespace {

bool g_cancelModeActive = false;

// Catches the cancelling keys addressed to the status bar while a poll dispatches events.
class CCancelKeyFilter : public QObject {
public:
    explicit CCancelKeyFilter(QObject* target) : m_target(target) {}
    bool cancelled = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!cancelled && watched == m_target && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                cancelled = true;
                return true;
            }
        }
        return false;
    }

private:
    QObject* m_target;
};

CMainFrame* Frame()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

bool IsCancelModeActive()
{
    return g_cancelModeActive;
}

void BeginCancelMode()
{
    if (g_cancelModeActive)
        return;
    // Set before SetCancelModeText runs below, which does nothing while the flag is off.
    g_cancelModeActive = true;
    if (CMainFrame* frame = Frame()) {
        QStatusBar* bar = frame->statusBar();
        bar->setFocusPolicy(Qt::StrongFocus);
        QFont font = bar->font();
        font.setWeight(QFont::DemiBold);
        bar->setFont(font);
        frame->SetModalState(true);
        bar->setFocus();
    }
    SetCancelModeText(QString());
    // Paints at once, since the waiting code may not get back to the event loop soon.
    if (CMainFrame* frame = Frame())
        frame->statusBar()->repaint();
}

void SetCancelModeText(const QString& detail)
{
    if (!g_cancelModeActive)
        return;
    if (CMainFrame* frame = Frame())
        frame->SetStatusText(QStringLiteral("Press ESCAPE to cancel... %1").arg(detail));
}

void EndCancelMode()
{
    if (!g_cancelModeActive)
        return;
    g_cancelModeActive = false;
    if (CMainFrame* frame = Frame()) {
        frame->SetModalState(false);
        frame->setFocus();
        QStatusBar* bar = frame->statusBar();
        QFont font = bar->font();
        font.setWeight(QFont::Normal);
        bar->setFont(font);
        bar->repaint();
        frame->SetStatusText(QString());
    }
}

int PollCancelKey()
{
    CMainFrame* frame = Frame();
    // Outside the mode this returns without dispatching any events.
    if (!g_cancelModeActive || !frame)
        return 0;
    CCancelKeyFilter filter(frame->statusBar());
    // The filter watches only while this call dispatches, so a key counts if it is still queued
    // when the poll starts or arrives during it.
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
    return filter.cancelled ? 1 : 0;
}
