// The dialog tests' set-up: one QApplication (offscreen without a display), message boxes answered
// by the test, and the folder under the build tree for the pictures of the pages.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "support/ModalAnswer.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "ui/ActiveSong.h"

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

// A dialog test with a document whose song, at the timebase given, is the active song; settings
// are unloaded before and after.
class SongDialogTest : public DialogTest {
protected:
    explicit SongDialogTest(int timebase) : m_timebase(timebase) {}
    void SetUp() override
    {
        DialogTest::SetUp();
        RegUnloadAll();
        doc = std::make_unique<CTunemillDoc>(128);
        doc->GetSong()->SetTimebase(m_timebase);
        SetActiveSong(doc->GetSong());
    }
    void TearDown() override
    {
        SetActiveSong(nullptr);
        doc.reset();
        RegUnloadAll();
        DialogTest::TearDown();
    }

    std::unique_ptr<CTunemillDoc> doc;

private:
    int m_timebase;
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
