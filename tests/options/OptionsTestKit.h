// The option dialogs' tests: the widget application, pictures under test-output/options, and
// answering the small modal dialogs a dialog under test opens on its own.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

inline QString OptionsOutputPath(const QString& fileName)
{
    const QString dir = QStringLiteral(HD_BUILD_DIR) + QStringLiteral("/test-output/options");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

inline void SavePicture(QWidget* w, const QString& fileName)
{
    w->grab().save(OptionsOutputPath(fileName));
}

// While it lives: waits (in any modal loop) for a modal window of type T, hands it to `look`, then
// clicks its button of that id, once.
class CModalAnswer {
public:
    template <class T>
    static std::unique_ptr<CModalAnswer> For(int buttonId, std::function<void(T*)> look = {})
    {
        auto answer = std::unique_ptr<CModalAnswer>(new CModalAnswer);
        CModalAnswer* self = answer.get();
        QObject::connect(&self->m_timer, &QTimer::timeout, [self, buttonId, look] {
            auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            self->m_timer.stop();
            if (look)
                look(dlg);
            self->m_answered = true;
            if (auto* button = qobject_cast<QAbstractButton*>(::GetDlgItem(dlg, buttonId)))
                QTest::mouseClick(button, Qt::LeftButton);
        });
        self->m_timer.start(5);
        return answer;
    }
    bool Answered() const { return m_answered; }

private:
    CModalAnswer() = default;
    QTimer m_timer;
    bool m_answered = false;
};

template <class T>
std::unique_ptr<CModalAnswer> AnswerModal(int buttonId, std::function<void(T*)> look = {})
{
    return CModalAnswer::For<T>(buttonId, std::move(look));
}
