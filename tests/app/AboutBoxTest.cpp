// The about box: its texts and picture on the gradient, and the credits on the first click of
// a run on its icon only.
#include "app/AboutDlg.h"
#include "support/TestPaths.h"
#include "app/KeyBindingsDlg.h"
#include "document/KeyBindings.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

void Grab(QWidget* w, const char* name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
}

} // namespace

TEST(AboutBox, TextsPictureAndCreditsOnTheFirstClickOnly)
{
    CUiApp::Ensure();
    CAboutDlg::SetCreditsMilliseconds(50);
    CAboutDlg dlg(nullptr);
    dlg.show();
    EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(&dlg, CAboutDlg::IDC_PRODUCT))->text(), QStringLiteral("Hearthdesk 8.04"));
    EXPECT_FALSE(GetDlgItem(&dlg, CAboutDlg::IDC_PICTURE)->isVisible());
    const QImage shot = dlg.grab().toImage();
    Grab(&dlg, "AboutBox.png");
    // White above the picture's bottom, the gradient's violet end at the foot.
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, 3), QColor(Qt::white));
    const QColor foot = shot.pixelColor(3, shot.height() - 2);
    EXPECT_LT(foot.red(), 150);
    EXPECT_GT(foot.blue(), 190);

    const QPoint icon = GetDlgItem(&dlg, CAboutDlg::IDC_ICON_PLACE)->geometry().center();
    const int before = CAboutDlg::CreditsRunCount();
    // The credits' full-screen stage, grabbed while it shows.
    CAboutDlg::SetCreditsMilliseconds(400);
    bool staged = false;
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
                staged = true;
                Grab(w, "AboutCredits.png");
            }
    });
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, icon);      // first click of the run: credits
    EXPECT_TRUE(staged);
    CAboutDlg::SetCreditsMilliseconds(50);
    EXPECT_EQ(CAboutDlg::CreditsRunCount(), before + 1);
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, icon);      // the second does nothing
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(5, 5));  // third, off the icon: nothing
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, icon);      // fourth: nothing again
    EXPECT_EQ(CAboutDlg::CreditsRunCount(), before + 1);
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, icon);      // fifth: credits
    EXPECT_EQ(CAboutDlg::CreditsRunCount(), before + 2);
}

TEST(KeyBindingsDialog, ChoosingAnActionBindsTheSelectedKey)
{
    CUiApp::Ensure();
    CKeyBindings bindings;
    bindings.SetSlot(1, MakeBindingCode(152));
    CKeyBindingsDlg dlg(bindings, nullptr);
    dlg.show();
    ASSERT_EQ(dlg.GetKeyList()->count(), kKeySlotCount);
    EXPECT_EQ(dlg.SlotText(0), QStringLiteral("Ctrl+A\t<no function assigned>"));
    EXPECT_EQ(dlg.SlotText(61), QStringLiteral("Shift+F12\t<no function assigned>"));
    // Without a main window the list holds no menu commands: the Redo binding is "n/a".
    EXPECT_EQ(dlg.SlotText(1), QStringLiteral("Ctrl+B\tn/a"));
    dlg.GetKeyList()->setCurrentRow(26);
    const int ok = dlg.GetActionList()->findText(QStringLiteral("OK"));
    ASSERT_GE(ok, 0);
    dlg.GetActionList()->setCurrentIndex(ok);
    EXPECT_EQ(dlg.SlotText(26), QStringLiteral("F1\tOK"));
    Grab(&dlg, "KeyBindingsDialog.png");
    EXPECT_EQ(bindings.GetSlot(26), kBindingEmpty) << "nothing changes before OK";
    static_cast<QDialog&>(dlg).reject();
    EXPECT_EQ(bindings.GetSlot(26), kBindingEmpty);
}
