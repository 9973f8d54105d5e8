// Acts on each new modal window in turn, as a user would: the steps run from a timer while the
// code under test waits in the window's own event loop.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w != m_last && w->isVisible() && m_next < m_steps.size()) {
                m_last = w;
                m_steps[m_next++](w);
            }
        });
        m_timer.start();
    }
    size_t Done() const { return m_next; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    // Guarded: the next dialog may be made at the address of the last one, which is gone then.
    QPointer<QWidget> m_last;
    QTimer m_timer;
};
