// The application in-process with a private program-data folder, a MIDI file of another program
// opened through the real loader, and piano rolls opened on it as the View menu opens them.
#pragma once

#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"
#include "views/base/AppViews.h"
#include "views/piano/PianoRollLabelView.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFactory.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackViewFactory.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QWindow>
#include <QFile>
#include <QMdiSubWindow>
#include <sstream>

class PianoRollFixture : public AppViewFixture {
protected:
    static constexpr const char* kBlupi = "/usr/share/planetblupi/music/music000.mid";

    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterPianoRollViewFactory();
    }

public:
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
        std::istringstream in(Run("/usr/bin/python3 " + hd::test::SourcePath("tests/data/smf/mido_reference.py") + " expect " + path + " 2>/dev/null"));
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
        if (!OpenDocument(path))
            return nullptr;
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

    static void Grab(QWidget* w, const char* name) { GrabTo(w, "pianoroll", name); }

    // A point of a widget in its window, for input through the window system (so the application
    // knows which buttons are held).
    static QPoint InWindow(QWidget* w, QPoint pt)
    {
        return w->window()->windowHandle()->mapFromGlobal(w->mapToGlobal(pt));
    }
    // Runs the event loop for a while (timers fire).
    static void Wait(int msec)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < msec)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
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
};
