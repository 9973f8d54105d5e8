// The application in-process with a private program-data folder, songs opened through the real
// loader, and staff views opened from View > Staff as the menu opens them.
#pragma once

#include "editing/Hints.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/base/AppViews.h"
#include "views/staff/StaffView.h"
#include "views/staff/StaffViewFactory.h"
#include "views/staff/StaffViewFrame.h"
#include "views/timeline/SnapDlg.h"
#include "views/track/TrackViewFactory.h"

#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

class StaffViewFixture : public AppViewFixture {
protected:
    static constexpr const char* kBlupi = "/usr/share/planetblupi/music/music000.mid";

    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterStaffViewFactory();
    }

    bool HaveBlupi() const { return QFile::exists(kBlupi); }

    // View > Staff on the open document; the new frame (maximised) or null.
    CStaffViewFrame* OpenStaff()
    {
        QMdiArea* area = GetAppMdiArea();
        const int before = area ? static_cast<int>(area->subWindowList().size()) : 0;
        if (!doc || !OpenView(doc, CStaffViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        if (!area || static_cast<int>(area->subWindowList().size()) == before)
            return nullptr;
        auto* frame = dynamic_cast<CStaffViewFrame*>(area->activeSubWindow());
        if (frame) {
            frame->showMaximized();
            QApplication::processEvents();
            // The main window active before the test types: an activation the window system
            // still owes from an earlier test's windows would otherwise take the focus from an
            // in-place box, which ends it.
            QWidget* top = frame->window();
            top->activateWindow();
            QApplication::setActiveWindow(top);
            if (!QTest::qWaitForWindowActive(top))
                ADD_FAILURE() << "the main window did not become active";
            QApplication::processEvents();
        }
        return frame;
    }

    static void Grab(QWidget* w, const char* name) { GrabTo(w, "staff", name); }

    // The clips the layout's heads on a staff come from, one entry per head.
    static std::vector<const CStream*> HeadClips(const CStaffLayout& layout, int staff)
    {
        std::vector<const CStream*> clips;
        for (int k = 1; k <= layout.GetLastSlot(); ++k)
            for (VoiceNode* v = layout.GetSlot(k).voices[staff]; v; v = v->next)
                for (NoteGroup* g = v->groups; g; g = g->next)
                    for (NoteItem* n = g->notes; n; n = n->next)
                        clips.push_back(n->clip);
        return clips;
    }

    // Opens the snap dialog through `open` and answers it: the row taken with OK (-1: Cancel).
    // Says the list's first row, and whether its move-mode buttons could be used.
    static QString AnswerSnapDialog(int row, const std::function<void()>& open, bool* moveEnabled = nullptr)
    {
        QString first;
        bool move = true;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = dynamic_cast<CSnapDlg*>(w);
                if (!dlg || !dlg->isVisible() || dlg->property("hdTestSeen").toBool())
                    continue;
                dlg->setProperty("hdTestSeen", true);
                first = dlg->GetList()->item(0)->text();
                for (QRadioButton* radio : dlg->findChildren<QRadioButton*>())
                    move = move && radio->isEnabled();
                if (row >= 0)
                    dlg->GetList()->setCurrentRow(row);
                dlg->OnCommand(row >= 0 ? IDOK : IDCANCEL, BN_CLICKED, nullptr);
            }
        });
        timer.start();
        open();
        timer.stop();
        if (moveEnabled)
            *moveEnabled = move;
        return first;
    }

    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w, &up);
    }
};
