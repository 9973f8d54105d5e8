// The instrument dialogs' tests: a private program-data folder, a fresh instrument subsystem with
// the shipped definitions read, a host with two named ports that records what the dialogs ask of
// it, answered message boxes, counted beeps, and pictures under test-output/instruments.
#pragma once

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "instruments/PitchStr.h"
#include "instruments/RealNameList.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "platform/registry/Registry.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/TestHome.h"
#include "support/ModalAnswer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QWidget>

#include <cstdarg>
#include <ostream>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// Has to stay in the global namespace beside the Qt types, where googletest's argument-dependent
// lookup finds it.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

// Stands in for the program behind the dialogs. Each request is stored in call order, so tests can
// check both the texts and how many there were.
class CFakeHost : public IInstrMgrHostApp {
public:
    int GetPortCount() override { return static_cast<int>(ports.size()); }
    std::string GetPortName(int port) override { return ports.at(port); }
    void SetStatusText(const char* format, ...) override
    {
        // A null format is kept as an empty entry, so clearing the status still counts as a call.
        if (!format) {
            status.push_back("");
            return;
        }
        // Longer texts are cut to 256 characters and a terminator.
        char text[257];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        status.push_back(text);
    }
    void Warning(const char* text) override { warnings.push_back(text); }
    void InstrumentsChanged() override { ++changed; }

    std::vector<std::string> ports{"Synth A", "Synth B"};
    std::vector<std::string> status;
    std::vector<std::string> warnings;
    int changed = 0;
};

// Base of the dialog tests. SetUp starts the subsystem, installs the host and reads the shipped
// definitions, in that order; TearDown detaches the hooks and host before anything they refer to
// goes away. Tests change the answer member or replace the message box hook to steer the
// questions.
class InstrumentDialogsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        CUiApp::Ensure();
        RegUnloadAll();
        ASSERT_TRUE(InitInstruments());
        // The program's own start-up step: the host and the pitch texts.
        InstallInstrumentLibrary(&host);
        ASSERT_TRUE(ReadInstrumentDefinitions(FindDataFile(MasterInsFileName)));
        // Reads answer at the time of each question, so a test can change it midway.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text.toStdString());
            return answer;
        });
        SetBeepHook([this] { ++beeps; });
    }

    void TearDown() override
    {
        // The hooks capture this, so they must not outlive the fixture.
        SetMessageBoxHook({});
        SetBeepHook({});
        InstallInstrumentLibrary(nullptr);
        ExitInstruments();
        for (int k = 0; k < nlKindCount; ++k) {
            CNameListArray& lists = GetNameLists(static_cast<ENameListKind>(k));
            // Walking from the end keeps the remaining indices valid as lists go. The bound is
            // tested again because one deletion may shrink the array by more than one. Read-only
            // lists are left alone.
            for (int i = lists.GetCount() - 1; i >= 0; --i)
                if (i < lists.GetCount() && !lists.GetAt(i)->IsReadOnly())
                    delete lists.GetAt(i);
        }
        RegUnloadAll();
    }

    static CNameList* FindList(ENameListKind kind, const char* name)
    {
        // Starts as null so that a name not found gives null; tests use this to show that a list
        // is gone.
        CNameList* list = nullptr;
        GetNameLists(kind).FindByName(name, list);
        return list;
    }

    static CInstrument* FindInstrument(const char* name)
    {
        CInstrument* instrument = nullptr;
        GetInstruments().FindByName(name, instrument);
        return instrument;
    }

    static CInstrument* MakeInstrument(const char* name)
    {
        // The instrument is handed to the array, so tests must not delete it themselves.
        auto* instrument = new CInstrument(name);
        EXPECT_TRUE(GetInstruments().Add(instrument));
        return instrument;
    }

    static CRealNameList* MakeList(ENameListKind kind, const char* name)
    {
        // RPN and NRPN numbers have 14 bits, giving 16384 entries; the other kinds have 7 bits,
        // giving 128.
        auto* list = new CRealNameList(kind == nlRpn || kind == nlNrpn ? 16384 : 128, name);
        EXPECT_TRUE(GetNameLists(kind).AddSorted(list));
        return list;
    }

    // Shows a window offscreen and writes its picture.
    static void Snapshot(QWidget* w, const char* fileName)
    {
        w->show();
        // Lets the pending layout and painting finish before the picture is taken.
        QApplication::processEvents();
        const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/instruments");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QLatin1String(fileName)));
    }

    static void Click(QWidget* dialog, int id)
    {
        auto* target = dynamic_cast<ICommandTarget*>(dialog);
        ASSERT_NE(target, nullptr);
        // Calls the command handler directly and not through the button, so a disabled button
        // would run as well; its state has to be checked separately.
        target->OnCommand(id, BN_CLICKED, GetDlgItem(dialog, id));
    }

    static std::string Slurp(const std::string& path)
    {
        // Binary mode keeps line ends as they are, so files compare byte for byte. A file that
        // cannot be opened gives an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Exists before SetUp and until after TearDown, so the folder is there for everything done in
    // both.
    TestHome home;
    CFakeHost host;
    std::vector<std::string> messages;
    int beeps = 0;
    int answer = IDOK;
};
