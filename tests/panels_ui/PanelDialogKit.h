// The designer dialogs' tests: a modal dialog or box is reached while it runs (a timer looks for
// it in the modal loop, then the test's steps send it real keys and clicks), pictures go to
// test-output/panels/dialogs, and warnings are caught as the program's message boxes show them.
#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/ModalAnswer.h"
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
