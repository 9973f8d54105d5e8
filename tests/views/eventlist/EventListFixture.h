// The application fixture of the views' tests with the track view and the event list registered:
// a MIDI file opened through the real loader, and event lists opened on it as the View menu opens
// them.
#pragma once

#include "document/DocFile.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/TestPaths.h"
#include "views/base/AppViews.h"
#include "views/eventlist/EventView.h"
#include "views/eventlist/EventViewFactory.h"
#include "views/eventlist/EventViewFrame.h"
#include "views/track/TrackViewFactory.h"

#include "MidoRows.h"

#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

class EventListFixture : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterEventViewFactory();
    }
    void TearDown() override
    {
        CEventView::SetKindDialog(nullptr);
        AppViewFixture::TearDown();
    }

    bool HaveBlupi() const { return QFile::exists(kBlupi); }

    // Opens the file (none: a new song) and an event list from the View menu's command, showing
    // the given tracks.
    CEventViewFrame* OpenEventList(const std::string& path, const std::vector<int>& tracks)
    {
        if (!OpenDocument(path))
            return nullptr;
        if (!OpenView(doc, CEventViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        QMdiArea* area = GetAppMdiArea();
        frame = area ? dynamic_cast<CEventViewFrame*>(area->activeSubWindow()) : nullptr;
        if (!frame)
            return nullptr;
        frame->showMaximized();
        view = frame->GetEventView();
        std::vector<CTrack*> chosen;
        for (int n : tracks)
            if (CTrack* t = doc->GetSong()->GetTrack(n))
                chosen.push_back(t);
        view->SetTracks(chosen);
        view->setFocus();
        QApplication::processEvents();
        return frame;
    }

    static QString OutputPath(const QString& name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/eventlist");
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
    static void Grab(QWidget* w, const char* name) { GrabTo(w, "eventlist", name); }

    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &up);
    }

    // The row of the first event of a kind at or after a row, or -1.
    int FindRow(int type, int from = 0)
    {
        for (int row = from; row < view->GetRowCount(); ++row) {
            CEvent e;
            if (view->GetCursor().GetEventAt(row, &e) && e.GetType() == type)
                return row;
        }
        return -1;
    }
    std::string Cell(int row, int column)
    {
        CStream* clip = nullptr;
        int index = 0;
        if (!view->GetCursor().GetAt(row, &clip, &index))
            return "?";
        CEvent e;
        clip->GetEvent(e, index);
        std::string text;
        bool right = false, clipped = false;
        view->FormatCell(clip->GetTrack(), e, column, text, right, clipped);
        return text;
    }
    std::string SaveAndRead(const char* name)
    {
        const std::string path = OutputPath(name).toStdString();
        EXPECT_TRUE(OnSaveDocument(*doc, path));
        return path;
    }
    int UndoSteps() const { return doc->GetUndoHistory().GetCursor(); }

    CEventViewFrame* frame = nullptr;
    CEventView* view = nullptr;
};
