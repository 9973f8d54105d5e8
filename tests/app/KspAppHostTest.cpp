// The program's KSP host, offscreen: the report box, pause with Cancel and Escape held during a
// loop, each box grabbed to a picture.
#include "app/KspAppHost.h"
#include "document/TunemillDoc.h"
#include "ksp/KspRun.h"
#include "platform/registry/Registry.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/ModalAnswer.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void Grab(QWidget* w, const char* name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/ksp");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
}

void Press(QWidget* w, QMessageBox::StandardButton which)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

class KspAppHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUiApp::Ensure();
        RegUnloadAll();
        doc = std::make_unique<CTunemillDoc>(4);
        InstallKspAppHost(true);
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        SetBeepHook(nullptr);
        SetEscapeKeyHook(nullptr);
        InstallKspAppHost(false);
        doc.reset();
        RegUnloadAll();
    }
    std::string Run(const char* program)
    {
        char out[64];
        KspRun(doc.get(), program, out, sizeof out, nullptr, nullptr);
        return out;
    }

    TestHome home;
    std::unique_ptr<CTunemillDoc> doc;
    int beeps = 0;
};

TEST_F(KspAppHostTest, AnErrorShowsItsReportInAWarningBox)
{
    QString text;
    ModalAnswers<> script({[&](QWidget* w) {
        text = qobject_cast<QMessageBox*>(w)->text();
        Grab(w, "ReportBox.png");
        Press(w, QMessageBox::Ok);
    }});
    EXPECT_EQ(Run("(while 1)"), "#ERROR#");
    EXPECT_EQ(script.Answered(), 1u);
    EXPECT_EQ(text, QStringLiteral("KSP Error 003:\n  Wrong number of arguments\nwhile"));
}

TEST_F(KspAppHostTest, CancelInPauseStopsTheProgram)
{
    QString pauseText, report;
    ModalAnswers<> script({[&](QWidget* w) {
                            auto* box = qobject_cast<QMessageBox*>(w);
                            pauseText = box->text();
                            EXPECT_EQ(box->icon(), QMessageBox::Information);
                            Grab(w, "PauseBox.png");
                            Press(w, QMessageBox::Cancel);
                        },
                        [&](QWidget* w) {
                            report = qobject_cast<QMessageBox*>(w)->text();
                            Press(w, QMessageBox::Ok);
                        }});
    EXPECT_EQ(Run("(do (pause \"Go on with \" 3 \" passes?\") (beep))"), "#ERROR#");
    EXPECT_EQ(pauseText, QStringLiteral("Go on with 3  passes?"));
    EXPECT_EQ(report, QStringLiteral("KSP Error 022:\n  User pressed Cancel"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(KspAppHostTest, EscapeHeldStopsALoopAfterAnEmptyBox)
{
    int polls = 0;
    SetEscapeKeyHook([&] { return ++polls > 300; });
    QString boxText, report;
    ModalAnswers<> script({[&](QWidget* w) {
                            auto* box = qobject_cast<QMessageBox*>(w);
                            boxText = box->text();
                            EXPECT_NE(box->button(QMessageBox::Cancel), nullptr);
                            Grab(w, "EscapeBox.png");
                            Press(w, QMessageBox::Ok);
                        },
                        [&](QWidget* w) {
                            report = qobject_cast<QMessageBox*>(w)->text();
                            Grab(w, "EscapeReport.png");
                            Press(w, QMessageBox::Ok);
                        }});
    EXPECT_EQ(Run("(while 1 (beep))"), "#ERROR#");
    EXPECT_EQ(boxText, QString());
    EXPECT_EQ(report, QStringLiteral("KSP Error 022:\n  User pressed Cancel"));
    EXPECT_GT(beeps, 50);
}

// The start value lies outside the range: the dialog shows it, refuses OK with it, and takes a
// value inside.
TEST_F(KspAppHostTest, GetIntWithAStartValueOutOfRangeIsRefusedUntilOneInRange)
{
    QString shown;
    bool stayedOpen = false;
    QString refusal;
    int ticks = 0;
    // Clicked from a timer of its own, and nothing more is done until that click has returned:
    // the refusal opens a box of its own inside the click. A queued call would not do, as one
    // posted while that box was closing could be lost with the box's event loop.
    QPointer<QPushButton> okToClick;
    bool inClick = false;
    QTimer clicker;
    clicker.setSingleShot(true);
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&okToClick, &inClick] {
        inClick = true;
        if (okToClick)
            okToClick->click();
        inClick = false;
    });
    QTimer user;
    user.setInterval(50);
    // Driven by what is on screen, not by counting ticks: on a loaded machine a late tick can come
    // before the click it follows.
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        auto* edit = w->findChild<QLineEdit*>();
        QPushButton* ok = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().remove('&') == QLatin1String("OK"))
                ok = b;
        if (!edit || !ok) {
            // Any other box (a refusal's message) is answered with its default button.
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                refusal = box->text();
                QTimer::singleShot(0, box, &QWidget::close);
            }
            return;
        }
        if (++ticks > 200) {
            w->close();  // never hang the suite
            return;
        }
        if (clicker.isActive() || inClick)
            return;
        if (refusal.isEmpty()) {
            if (shown.isNull()) {
                shown = edit->text();
                Grab(w, "GetIntPrompt.png");
            }
        } else {
            stayedOpen = true;
            edit->setText(QStringLiteral("50"));
        }
        okToClick = ok;
        clicker.start();
    });
    user.start();
    EXPECT_EQ(Run("(do (int x 500) (getInt x \"Value?\" 0 100) x)"), "50 ");
    EXPECT_EQ(shown, QStringLiteral("500"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal, QStringLiteral("Please enter a value from 0 through 100"));
}

}  // namespace
