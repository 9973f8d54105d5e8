// The designer dialogs' tests: a modal dialog or box is reached while it runs (a timer looks for
// it in the modal loop, then the test's steps send it real keys and clicks), pictures go to
// test-output/panels/dialogs, and warnings are caught as the program's message boxes show them.
#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline std::string SaveDialogPicture(QWidget* w, const std::string& name)
{
    const std::string dir = hd::test::BuildPath("test-output/panels/dialogs");
    QDir().mkpath(QString::fromStdString(dir));
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(w->grab().save(QString::fromStdString(path))) << path;
    return path;
}

// While it lives: the first time a visible modal window of type T runs (the n-th, counting from
// 1), `act` gets it. Steps that end the window must come last in act.
template <class T>
class CWhenModal {
public:
    explicit CWhenModal(std::function<void(T*)> act, int nth = 1) : m_act(std::move(act)), m_nth(nth)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || w == m_last)
                return;
            m_last = w;
            if (--m_nth > 0)
                return;
            m_timer.stop();
            m_done = true;
            m_act(w);
        });
        m_timer.start(5);
    }
    bool Done() const { return m_done; }

private:
    std::function<void(T*)> m_act;
    int m_nth;
    QTimer m_timer;
    QWidget* m_last = nullptr;
    bool m_done = false;
};

// The program's message boxes, answered and remembered while it lives.
class CCaughtBoxes {
public:
    explicit CCaughtBoxes(int answer = IDOK)
    {
        SetMessageBoxHook([this, answer](const QString& text, const QString&, unsigned type) {
            texts.push_back(text.toStdString());
            types.push_back(type);
            return answer;
        });
    }
    ~CCaughtBoxes() { SetMessageBoxHook({}); }
    std::vector<std::string> texts;
    std::vector<unsigned> types;
};

inline void ClickId(QWidget* dialog, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id));
    ASSERT_NE(b, nullptr) << "button " << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces an edit's text the way a user does: select all, type.
inline void TypeInto(QWidget* dialog, int id, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(GetDlgItem(dialog, id));
    ASSERT_NE(e, nullptr) << "edit " << id;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}
