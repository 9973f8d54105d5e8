// The program in-process with View > Audio on a new song holding two of alsa-utils' wave files
// (tracks 1 and 2, tracks 3 and 4 empty), for the audio view's tests; pictures go to
// build/test/test-output/audio.
#pragma once

#include "audio/AudFileSys.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/audio/AudioMetersViewFactory.h"
#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFactory.h"
#include "views/audio/AudioViewFrame.h"
#include "views/base/AppViews.h"
#include "views/base/WaveImport.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kLeft = "/usr/share/sounds/alsa/Front_Left.wav";
inline constexpr const char* kRight = "/usr/share/sounds/alsa/Front_Right.wav";

inline void Key(QWidget* w, int key, bool down = true, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(), repeat);
    QApplication::sendEvent(w, &e);
}

class AudioViewFixture : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterAudioViewFactory();
        RegisterAudioMetersViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        SetBeepHook([this] { ++beeps; });
        // The audio store of the test's own folder.
        std::filesystem::create_directories(home.Path() + "/audio");
        CAudFileSys::SetFolder(home.Path() + "/audio");
    }
    void TearDown() override
    {
        CAudFileSys::SetFolder("");
        SetBeepHook({});
        AppViewFixture::TearDown();
    }

    // A new song with the two files on tracks 1 and 2 (numbers 0 and 1), and tracks 3 and 4 made
    // empty; the tracks given are selected, so that View > Audio shows them.
    bool MakeSong(std::vector<int> shown = {0, 1})
    {
        if (!QFile::exists(kLeft) || !QFile::exists(kRight))
            return false;
        if (!OpenDocument(std::string())) {
            ADD_FAILURE() << "no new song";
            return false;
        }
        if (!ImportWaveIntoDocument(*doc, 0, 0, kLeft) || !ImportWaveIntoDocument(*doc, 1, 240, kRight)) {
            ADD_FAILURE() << "the wave files were not imported: " << (messages.empty() ? "" : messages.back());
            return false;
        }
        CSeq* song = doc->GetSong();
        for (int n : {2, 3})
            if (!song->GetTrack(n))
                CTrack::Create(song, n);
        song->GetTrack(3)->SetName("Drums");
        doc->SetCurrentTrack(shown.front());
        for (int n : shown)
            doc->GetSelection()->SelectTrack(n, true);
        QApplication::processEvents();
        return true;
    }
    CAudioViewFrame* OpenAudio()
    {
        if (!OpenView(doc, ID_VIEW_AUDIO))
            return nullptr;
        QApplication::processEvents();
        frame = dynamic_cast<CAudioViewFrame*>(GetAppMdiArea()->activeSubWindow());
        if (!frame)
            return nullptr;
        frame->resize(900, 420);
        frame->showNormal();
        QApplication::processEvents();
        view = frame->GetAudioView();
        return frame;
    }
    static void Grab(QWidget* w, const char* name) { GrabTo(w, "audio", name); }
    // Zoomed so that both clips fill the pane.
    void ShowBothClips()
    {
        view->Horizontal().SetZoom(150.0);
        view->Vertical().SetZoom(300.0);
        view->RebuildRows(-1);
        view->CentreHorizontal(view->Horizontal().VisibleUnits() / 2, true);
        QApplication::processEvents();
    }

    CAudioViewFrame* frame = nullptr;
    CAudioView* view = nullptr;
    int beeps = 0;
};

// Answers the next popup menu from the event loop: the items of path in turn, through submenus,
// as the keyboard picks them. The last menu's items are kept by text (enabled, checked); a
// disabled last item closes the menus instead.
class MenuAnswer {
public:
    struct Item {
        bool enabled;
        bool checked;
    };
    explicit MenuAnswer(std::vector<QString> path) : m_path(std::move(path))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    bool chosen = false;
    std::map<QString, Item> items;

private:
    void Tick()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            if (a->text() != m_path[m_step])
                continue;
            const bool last = m_step + 1 == m_path.size();
            if (last)
                for (QAction* b : menu->actions())
                    if (!b->isSeparator())
                        items[b->text()] = {b->isEnabled(), b->isChecked()};
            ++m_step;
            if (last && !a->isEnabled()) {
                // Every open menu closed, as Esc would one by one.
                m_timer.stop();
                while (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                return;
            }
            menu->setActiveAction(a);
            Key(menu, Qt::Key_Return);
            if (last) {
                chosen = true;
                m_timer.stop();
            }
            return;
        }
    }
    std::vector<QString> m_path;
    size_t m_step = 0;
    QTimer m_timer;
};
