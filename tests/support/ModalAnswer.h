// Answers the modal dialogs that code under test opens and waits on, as a user would: the code
// sits in the dialog's own event loop, so the answers run from a timer.
//
// ModalAnswers: while it lives, each newly shown modal window of type T gets the next step (one
//   step a window); a window a step leaves open is not answered again until it is shown anew.
// AnswerNextModal: the window that is modal once the event loop next runs gets the step; the
//   test fails when there is none of type T. For a call that shows its dialog at once.
// AnswerWhenShown: the first modal window of type T to show gets the step, however late (from a
//   queued call or a key); nothing waits for it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// The visible modal window of type T, if that is what is up.
template <class T = QWidget>
T* ActiveModal()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() ? dynamic_cast<T*>(w) : nullptr;
}

template <class T = QWidget>
class ModalAnswers {
public:
    using Step = std::function<void(T*)>;

    explicit ModalAnswers(std::vector<Step> steps, int intervalMs = 5) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Guarded: the next window may be made at the address of the last one, gone by then.
            if (m_last && !m_last->isVisible())
                m_last = nullptr;
            T* w = ActiveModal<T>();
            if (!w || w == m_last || m_next >= m_steps.size() || (m_ignore && m_ignore(w)))
                return;
            m_last = w;
            m_steps[m_next++](w);
        });
        m_timer.start(intervalMs);
    }
    // One step; a template so that a braced list of steps still means the list.
    template <class F>
        requires std::is_invocable_v<F&, T*>
    explicit ModalAnswers(F step, int intervalMs = 5)
        : ModalAnswers(std::vector<Step>{Step(std::move(step))}, intervalMs)
    {
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // How many windows were answered; Done when every step ran.
    size_t Answered() const { return m_next; }
    bool Done() const { return m_next == m_steps.size(); }
    void Stop() { m_timer.stop(); }
    // Windows of the type that are not for the steps (a progress box before the dialog).
    void Ignore(std::function<bool(T*)> which) { m_ignore = std::move(which); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::function<bool(T*)> m_ignore;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

template <class T = QWidget>
void AnswerNextModal(std::type_identity_t<std::function<void(T*)>> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        T* w = ActiveModal<T>();
        ASSERT_NE(w, nullptr) << "no modal window of the kind is up";
        step(w);
    });
}

template <class T = QWidget>
void AnswerWhenShown(std::type_identity_t<std::function<void(T*)>> step, int intervalMs = 5)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
        T* w = ActiveModal<T>();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        step(w);
    });
    timer->start(intervalMs);
}
