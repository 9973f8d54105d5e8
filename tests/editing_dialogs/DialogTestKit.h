// The dialog tests' set-up: one QApplication (offscreen without a display), message boxes answered
// by the test, and the folder under the build tree for the pictures of the pages.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/ModalAnswer.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

inline QString EditingOutputPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/editing");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text);
            return answer;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    TestHome home;
    QStringList messages;
    int answer = IDOK;
};

template <class T>
T* Item(QWidget* parent, int id)
{
    return dynamic_cast<T*>(GetDlgItem(parent, id));
}

// Answers the dialog the next call shows: fills it, then presses the button; a refused OK would
// leave it open and the test waiting, so it is cancelled.
template <class Dialog, class Fill>
void AnswerNextDialog(Fill fill, int button = IDOK)
{
    AnswerNextModal<Dialog>([fill, button](Dialog* dlg) {
        fill(*dlg);
        dlg->OnCommand(button, BN_CLICKED, nullptr);
        if (dlg->isVisible())
            dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
}
