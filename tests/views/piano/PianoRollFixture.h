// The application in-process with a private program-data folder, a MIDI file of another program
// opened through the real loader, and piano rolls opened on it as the View menu opens them.
#pragma once

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "views/base/AppViews.h"
#include "views/piano/PianoRollLabelView.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFactory.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class PianoRollFixture : public ::testing::Test {
protected:
    static constexpr const char* kBlupi = "/usr/share/planetblupi/music/music000.mid";

    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            messages.push_back(text.toStdString());
            return IDOK;
        });
        RegisterTrackViewFactory();
        RegisterPianoRollViewFactory();
        app = std::make_unique<CTunemillApp>();
        ASSERT_TRUE(app->InitApplication({}));
        ASSERT_TRUE(app->InitInstance());
        app->GetMainFrame()->resize(1300, 900);
        app->GetMainFrame()->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }

public:
    // Output of a shell command; empty when it failed.
    static std::string Run(const std::string& command)
    {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return out;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        return pclose(pipe) == 0 ? out : std::string();
    }

    struct MidoNote {
        int track;
        int32_t time;
        int channel;
        int key;
        int velocity;
        int duration;
    };
    // The notes of a file as python3-mido reads them, mapped onto our timebase and track numbers.
    static std::vector<MidoNote> ReadMidoNotes(const std::string& path)
    {
        std::vector<MidoNote> notes;
        std::istringstream in(Run("/usr/bin/python3 " HD_MIDO_REFERENCE " expect " + path + " 2>/dev/null"));
        std::string line;
        int track = -1;
        while (std::getline(in, line)) {
            int n, a, b;
            if (std::sscanf(line.c_str(), "track %d channel %d patch %d", &n, &a, &b) == 3) {
                track = n;
                continue;
            }
            MidoNote note{track, 0, 0, 0, 0, 0};
            if (track >= 0 && std::sscanf(line.c_str(), " %d note c%d k%d v%d d%d", &note.time, &note.channel,
                                          &note.key, &note.velocity, &note.duration) == 5)
                notes.push_back(note);
        }
        return notes;
    }

protected:
    bool HaveBlupi() const { return QFile::exists(kBlupi); }

    // Opens the file and a piano roll of the given track from the View menu's command.
    CPianoRollViewFrame* OpenPianoRoll(const std::string& path, int track)
    {
        doc = path.empty() ? app->OpenDocumentFile(std::string()) : app->OpenDocumentFile(path);
        if (!doc)
            return nullptr;
        QApplication::processEvents();
        doc->SetCurrentTrack(track);
        if (!OpenView(doc, CPianoRollViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        QMdiArea* area = GetAppMdiArea();
        auto* frame = area ? dynamic_cast<CPianoRollViewFrame*>(area->activeSubWindow()) : nullptr;
        if (frame) {
            frame->showMaximized();
            QApplication::processEvents();
        }
        return frame;
    }

    static void Grab(QWidget* w, const char* name)
    {
        const QString dir = QStringLiteral(HD_BUILD_DIR "/test-output/pianoroll");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    static void Mouse(QWidget* w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, held, mods);
        QApplication::sendEvent(w, &e);
    }
    // Press, moves and release of the left button along the points.
    static void Drag(QWidget* w, std::initializer_list<QPoint> points, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPoint* p = points.begin();
        Mouse(w, QEvent::MouseButtonPress, *p, Qt::LeftButton, Qt::LeftButton, mods);
        for (++p; p != points.end(); ++p)
            Mouse(w, QEvent::MouseMove, *p, Qt::NoButton, Qt::LeftButton, mods);
        Mouse(w, QEvent::MouseButtonRelease, *(points.end() - 1), Qt::LeftButton, Qt::NoButton, mods);
    }
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool release = true)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
        if (release) {
            QKeyEvent up(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(w, &up);
        }
    }

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    CTunemillDoc* doc = nullptr;
    std::vector<std::string> messages;
};
