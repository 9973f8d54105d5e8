// A song document with a default panel on the program's host services, and a view host whose
// transport (running and recording), INI values and key bindings the tests set; the song's
// document is handed the host's transport, as the program hands every document its own.
#pragma once

#include "document/DocViews.h"
#include "document/KeyBindings.h"
#include "document/TunemillDoc.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelMetrics.h"
#include "platform/registry/Registry.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/panel/PanelcraftHostApp.h"
#include "support/TestPlayTransport.h"
#include "support/TrackEvents.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Answers from its own members and refuses commands. There is no active document, window or MDI
// area, so code under test gets null for these.
struct CFakeViewHost : IViewHost {
    // The section is ignored: a value set in ini under a key answers for that key in every
    // section.
    int GetIniInt(const char* key, int defaultValue, const char*) override
    {
        auto it = ini.find(key);
        return it == ini.end() ? defaultValue : it->second;
    }
    std::string GetIniString(const char*, const char* defaultValue, const char*) override
    {
        // A null default becomes an empty string, since building a std::string from null is
        // undefined.
        return defaultValue ? defaultValue : "";
    }
    IPlayTransport& Transport() override { return transport; }
    bool RouteCommand(int, CCmdUI*) override { return false; }
    bool RunCommand(int) override { return false; }
    void WarningMessageText(const std::string&, int) override {}
    CTunemillDoc* GetActiveDocument() const override { return nullptr; }
    QWidget* GetMainWindow() const override { return nullptr; }
    QMdiArea* GetMdiArea() const override { return nullptr; }
    void UpdateMainTitle() override {}
    bool CloseDocumentOfFrame(CChildFrame*) override { return false; }
    CKeyBindings* GetKeyBindings() override { return bindings; }
    // Keeps every call in order, so a test can check the sequence of changes and not just the last
    // state.
    void SetPanelRecording(bool on) override { lights.push_back(on); }

    std::map<std::string, int> ini;
    TestPlayTransport transport;
    // Not owned: a test that sets this must keep the bindings alive as long as the host may be
    // asked for them.
    CKeyBindings* bindings = nullptr;
    std::vector<bool> lights;
};

struct CQuietMetrics : IPanelMetrics {
    void Beep() override { ++beeps; }
    int beeps = 0;
};

struct CNoViews : IDocViews {
    // Records hint and argument in the order sent; which view sent the update is not kept.
    void UpdateAllViews(CView*, int hint, intptr_t arg) override { hints.emplace_back(hint, arg); }
    bool IsTrackViewActive() override { return false; }
    std::vector<std::pair<int, intptr_t>> hints;
};

// Channels count from 0, so the default is the one musicians call channel 1.
inline CEvent Controller(int32_t time, int number, int value, int channel = 0)
{
    CEvent e;
    e.Init(CEvent::Control, time);
    e.SetChannel(channel);
    e.SetParamNumber(number);
    e.SetParamValue(value, 0);
    return e;
}

// Posted messages need an application; the binding list's drop-down needs widgets.
inline QCoreApplication& TestApp()
{
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and not locals.
    static int argc = 1;
    static char name[] = "views_panel_tests";
    static char* argv[] = {name, nullptr};
    // An application that already exists is used as it is, because Qt allows one per process.
    // Otherwise one is made on the first call and kept until the program ends.
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QApplication(argc, argv);
    return *app;
}

// One open song with its document, its host and a panel (built for the given tracks on demand).
struct CSongPanel {
    // The services are built before the document, following the order of the members, and are
    // handed over before the host is made from the document.
    explicit CSongPanel(int undo = 64) : services(HostTransport()), doc(undo)
    {
        doc.SetServices(services);
        doc.SetViews(&views);
        host = std::make_unique<CPanelcraftHostApp>(&doc, nullptr);
    }
    // The panel is built on the host and the song, so it goes before them.
    ~CSongPanel() { panel.reset(); }
    CSeq* Song() { return doc.GetSong(); }
    CStream* Clip(int track, std::vector<CEvent> events)
    {
        // A track is created only where the song has none, so repeated calls for one index add
        // further clips to the same track.
        CTrack* t = Song()->GetTrack(track);
        if (!t)
            t = CTrack::Create(Song(), track);
        CStream* clip = CStream::Create(t, 16, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        return clip;
    }
    CPanel& Build(std::vector<int> tracks)
    {
        // Building again replaces the panel, and widgets obtained from the earlier one must not be
        // used after that. The tests add their clips first, so that the panel is built from a song
        // that has its events.
        panel = std::make_unique<CPanel>(host.get(), Song());
        EXPECT_TRUE(panel->BuildDefaultPanel(tracks));
        panel->BuildTrackStreams();
        return *panel;
    }
    // The widget of strip index whose first action is controller number.
    CWidget* Controller(int strip, int number)
    {
        // The cast is unchecked, so strip must name a child of the root that is a cluster. If the
        // child is null the loop does not run and the result is null.
        auto* cluster = static_cast<CWCluster*>(panel->GetRootCluster()->GetChild(strip));
        for (int i = 0; cluster && i < cluster->GetChildCount(); ++i) {
            CWidget* w = cluster->GetChild(i);
            // The first dependent of a controller action holds the controller number. An action
            // without one is passed over, and the first match wins.
            if (w->GetFirstAction().GetActionKind() == kActController && w->GetFirstAction().GetFirstDependent() &&
                w->GetFirstAction().GetFirstDependent()->GetValue() == number)
                return w;
        }
        return nullptr;
    }
    // (time, number, value) of every controller of the track, in clip order.
    std::vector<std::tuple<int32_t, int, int>> Controllers(int track)
    {
        std::vector<std::tuple<int32_t, int, int>> out;
        for (const TrackEvent& te : EventsOnTrack(Song()->GetTrack(track))) {
            const CEvent e = te.Copy();
            if (e.GetType() == CEvent::Control)
                out.emplace_back(int32_t(e.GetTime()), e.GetParamNumber(), e.GetParamValue());
        }
        return out;
    }

    // The order is needed: members are destroyed from the last to the first, so panel and host go
    // before the document, and the document before the services and views it was given.
    CNoViews views;
    CDocServices services;
    CTunemillDoc doc;
    std::unique_ptr<CPanelcraftHostApp> host;
    std::unique_ptr<CPanel> panel;
};

class PanelLiveFixture : public ::testing::Test {
protected:
    PanelLiveFixture()
    {
        // Drops the settings loaded by an earlier test. The home member is already constructed at
        // this point, so whatever is loaded from here on is loaded with it in place.
        RegUnloadAll();
        IViewHost::Install(&viewHost);
        IPanelMetrics::Install(&metrics);
    }
    ~PanelLiveFixture() override
    {
        // Both pointers lead to members of this fixture and are cleared while those members still
        // exist. Unloading the settings afterwards leaves none for the next test.
        IPanelMetrics::Install(nullptr);
        IViewHost::Install(nullptr);
        RegUnloadAll();
    }

    TestHome home;
    CFakeViewHost viewHost;
    CQuietMetrics metrics;
};
