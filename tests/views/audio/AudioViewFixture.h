// The program in-process with View > Audio on a new song holding two of alsa-utils' wave files
// (tracks 1 and 2, tracks 3 and 4 empty), for the audio view's tests; pictures go to
// build/test/test-output/audio.
#pragma once

#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioMetersViewFactory.h"
#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFactory.h"
#include "views/audio/AudioViewFrame.h"
#include "views/base/AppViews.h"
#include "views/base/WaveImport.h"
#include "views/track/TrackViewFactory.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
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
        CAudStore::SetFolder(home.Path() + "/audio");
    }
    void TearDown() override
    {
        CAudStore::SetFolder("");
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

// The waveform's pen in a pane picture: inside the selected range the face takes the waveform's
// colour and the waveform the selection's.
inline QColor WaveformPen(const QImage& pane, int x, int bottom)
{
    const QColor ink = ToQColor(GetScreenColor(scAudioSamples));
    return QColor(pane.pixel(x, bottom - 3)) == ink ? ToQColor(GetScreenColor(scEvents)) : ink;
}

// The row of a column value in a clip row from top to bottom: full scale reaches half the height.
inline int WaveformY(int top, int bottom, int64_t value)
{
    const int H = bottom - top - 2;
    return top + H / 2 - static_cast<int>((value * H) >> 32);
}

// Whether the waveform passes within slack rows of y in column x.
inline bool WaveformNear(const QImage& pane, int top, int bottom, int x, int y, int slack)
{
    const QColor pen = WaveformPen(pane, x, bottom);
    for (int yy = y - slack; yy <= y + slack; ++yy)
        if (yy > top && yy < bottom - 1 && QColor(pane.pixel(x, yy)) == pen)
            return true;
    return false;
}

// The extremes of the samples under a pane column: its own, and those of it and its neighbours
// (a picture's columns are whole-clip columns, up to one off the pixel grid).
struct SColumnExtremes {
    int64_t ownLow = 0, ownHigh = 0, nearLow = 0, nearHigh = 0;
};

// A row's waveform in columns x0..x1 - 1 against the samples: each column's stroke within the
// extremes near it, and the stretch's ink reaching the stretch's own peaks, within a pixel.
inline void ExpectColumnsSpanTheirSamples(const QImage& pane, int top, int bottom, int x0, int x1,
                                          const std::function<bool(int x, SColumnExtremes&)>& extremes)
{
    int64_t peak = INT64_MIN, trough = INT64_MAX;
    int inkTop = bottom, inkBottom = top;
    for (int x = x0; x < x1; ++x) {
        SColumnExtremes e;
        ASSERT_TRUE(extremes(x, e)) << "x " << x;
        const QColor pen = WaveformPen(pane, x, bottom);
        int first = -1, last = -1;
        for (int y = top + 1; y < bottom - 1; ++y)
            if (QColor(pane.pixel(x, y)) == pen) {
                if (first < 0)
                    first = y;
                last = y;
            }
        ASSERT_GE(first, 0) << "x " << x;
        EXPECT_GE(first, WaveformY(top, bottom, e.nearHigh) - 1) << "x " << x;
        EXPECT_LE(last, WaveformY(top, bottom, e.nearLow) + 1) << "x " << x;
        if (x > x0 && x < x1 - 1) {
            peak = std::max(peak, e.ownHigh);
            trough = std::min(trough, e.ownLow);
            inkTop = std::min(inkTop, first);
            inkBottom = std::max(inkBottom, last);
        }
    }
    EXPECT_NEAR(inkTop, WaveformY(top, bottom, peak), 1);
    EXPECT_NEAR(inkBottom, WaveformY(top, bottom, trough), 1);
}

// Answers the next modal box of type T from the event loop: fill, then OK.
template <class T>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T&)> fill)
        : m_answer(
              [this, fill](T* dlg) {
                  fill(*dlg);
                  answered = true;
                  dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
              },
              10)
    {
    }
    bool answered = false;

private:
    ModalAnswers<T> m_answer;
};
