// The option dialogs' tests: the widget application, pictures under test-output/options,
// answering the small modal dialogs a dialog under test opens on its own, driving a sheet's pages
// with real clicks and keys, and settings files as Python's configparser reads them.
#pragma once

#include "platform/profile/PrivateProfile.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/ConfigParser.h"
#include "support/ModalAnswer.h"
#include "support/TestPaths.h"
#include "ui/GenPropertySheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

inline QString OptionsOutputPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/options");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

inline void SavePicture(QWidget* w, const QString& fileName)
{
    w->grab().save(OptionsOutputPath(fileName));
}

// While it lives: the first modal window of type T to show goes to `look`, then its button of
// that id is clicked.
template <class T>
std::unique_ptr<ModalAnswers<T>> AnswerModal(int buttonId, std::function<void(T*)> look = {})
{
    return std::make_unique<ModalAnswers<T>>([buttonId, look](T* dlg) {
        if (look)
            look(dlg);
        auto* button = qobject_cast<QAbstractButton*>(::GetDlgItem(dlg, buttonId));
        if (button && dlg->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
    });
}

// A control of the sheet's active page.
inline QWidget* Item(CGenPropertySheet* sheet, int id) { return GetDlgItem(sheet->GetActivePage(), id); }

// Replaces an edit field's text by typing.
inline void Type(CGenPropertySheet* sheet, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(Item(sheet, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline void ClickTab(CGenPropertySheet* sheet, int index)
{
    QTabBar* tabs = sheet->GetTabControl();
    // A tab scrolled out of the bar's view is brought in first, as its scroll button would.
    if (!tabs->rect().contains(tabs->tabRect(index)))
        tabs->setCurrentIndex(index);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    ASSERT_EQ(sheet->GetActiveIndex(), index);
}

// Clicks a button of the window near its left end (on a check box's box).
inline void Click(QWidget* parent, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(parent, id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// A button of the active page, else one of the sheet's own (OK, Cancel).
inline void Click(CGenPropertySheet* sheet, int id)
{
    Click(GetDlgItem(sheet->GetActivePage(), id) ? sheet->GetActivePage() : static_cast<QWidget*>(sheet), id);
}

inline bool Checked(CGenPropertySheet* sheet, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(Item(sheet, id));
    return button && button->isChecked();
}

// Every section of a settings file as Python's configparser reads it, one "section/key=value" a
// line, in file order (the cached contents are written out first).
inline std::string ConfigParser(const std::string& path)
{
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    return ConfigParserDump(path);
}

// MIDI devices of a virtual core with these names, the ports of a settings text opened, as the
// engine would open them; closed and forgotten when it goes.
#include "engine/MidiPorts.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/PropertyPage.h"
#include "platform/sys/File.h"
#include "platform/sys/SysEvent.h"

#include <string>
#include <vector>

class CVirtualMidi {
public:
    CVirtualMidi(const std::string& iniPath, const std::string& ini, std::vector<std::string> outs,
                 std::vector<std::string> ins)
    {
        WriteWholeFileSafely(iniPath, ini.data(), ini.size());
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        core = std::make_unique<CVirtualSeqCore>(std::move(outs), std::move(ins));
        opened = core->Seq16Open(nullptr, nullptr, &playData, &input) == 1;
        ports.CreateMidiDevices(*core, iniPath.c_str());
        ports.OpenPortsAtEngineOpen();
    }
    ~CVirtualMidi()
    {
        ports.ClosePortsAtEngineClose();
        ports.DestroyMidiDevices();
        core->Seq16Close();
    }
    CVirtualMidi(const CVirtualMidi&) = delete;
    CVirtualMidi& operator=(const CVirtualMidi&) = delete;

    CMidiPorts ports;
    CSysEvent playData, input;
    std::unique_ptr<CVirtualSeqCore> core;
    bool opened = false;
};
