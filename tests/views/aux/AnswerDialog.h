// Answers a modal dialog that a command opens later (from a queued call or a key): polls until a
// dialog of the kind is the active modal widget, then lets the test fill and close it.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

template <class Dialog>
void AnswerWhenOpen(std::function<void(Dialog&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* dlg = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        answer(*dlg);
    });
    timer->start();
}
