// The application in-process with a private program-data folder, a MIDI file opened through the
// real loader, and event lists opened on it as the View menu opens them.
#pragma once

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "views/base/AppViews.h"
#include "views/eventlist/EventView.h"
#include "views/eventlist/EventViewFactory.h"
#include "views/eventlist/EventViewFrame.h"
#include "views/track/TrackViewFactory.h"

#include "MidoRows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

class EventListFixture : public ::testing::Test {
protected:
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
        RegisterEventViewFactory();
        app = std::make_unique<CTunemillApp>();
        ASSERT_TRUE(app->InitApplication({}));
        ASSERT_TRUE(app->InitInstance());
        app->GetMainFrame()->resize(1300, 900);
        app->GetMainFrame()->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        CEventView::SetKindDialog(nullptr);
        if (app)
            app->ExitInstance();
        app.reset();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }

    bool HaveBlupi() const { return QFile::exists(kBlupi); }

    // Opens the file (none: a new song) and an event list from the View menu's command, showing
    // the given tracks.
    CEventViewFrame* OpenEventList(const std::string& path, const std::vector<int>& tracks)
    {
        doc = path.empty() ? app->OpenDocumentFile(std::string()) : app->OpenDocumentFile(path);
        if (!doc)
            return nullptr;
        QApplication::processEvents();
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
        const QString dir = QStringLiteral(HD_BUILD_DIR "/test-output/eventlist");
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
    static void Grab(QWidget* w, const char* name) { EXPECT_TRUE(w->grab().save(OutputPath(name))); }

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

    TestHome home;
    std::unique_ptr<CTunemillApp> app;
    CTunemillDoc* doc = nullptr;
    CEventViewFrame* frame = nullptr;
    CEventView* view = nullptr;
    std::vector<std::string> messages;
};
