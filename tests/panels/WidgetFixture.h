// A panel on a song with pinned screen measures and a host that records what the panel asks.
#pragma once

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "tests/song/FakeServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Fixed measures: the layouts below are computed from these.
struct CPinnedMetrics : IPanelMetrics {
    int GetAvgCharWidth() override { return 6; }
    int GetLineHeight() override { return 13; }
    int GetTextHeight(int font) override { return font == kPanelFontSmall ? 10 : 12; }
    int GetScreenHeight() override { return screen; }
    void Beep() override { ++beeps; }
    int screen = 768;
    int beeps = 0;
};

// Apart from the two calls forwarded to the transport, the overrides note the call in a public
// field or answer from one. A test sets the answers, acts on the widgets, then reads the logs,
// which pile up until the test clears them.
class CRecordingHost : public CPanelHostDefaults {
public:
    void TrackChanged(CTrack* track) override { changed.push_back(track ? track->GetNumber() : -1); }
    int EnsureTrack(int track) override
    {
        ensured.push_back(track);
        return ensureAnswer;
    }
    int IsPlaying() override { return playing; }
    int IsRecording() override { return recording; }
    int GetAudioInputCount() override { return audioInputs; }
    void SetDocumentModified() override { ++modified; }
    void ExecuteBinding(uint32_t verb) override { verbs.push_back(verb); }
    const char* GetLayoutName() override { return layoutName.c_str(); }
    // Notes the call as program|variable|value with an empty part for a null pointer, so "calc",
    // "x" and 5 give calc|x|5. The program must not be null, as it goes straight into a
    // std::string.
    int RunProgram(const char* program, char*, int, const char* variable, int32_t* value) override
    {
        programs.push_back(std::string(program) + "|" + (variable ? variable : "") + "|" +
                           (value ? std::to_string(*value) : ""));
        // The incoming value is already noted, so overwriting it here does not alter the log.
        // INT32_MIN means the caller's value is left alone.
        if (value && programResult != INT32_MIN)
            *value = programResult;
        return 1;
    }
    // The live sends go where the song model's stand-in transport records them.
    explicit CRecordingHost(FakeTransport& transport) : m_transport(transport) {}
    bool IsPlaySong(const CSeq* song) override { return m_transport.IsPlaySong(song); }
    void SendTrackEventNow(CTrack* track, const CEvent& event) override { m_transport.SendTrackEventNow(track, event); }
    void SendTrackState(CTrack* track) override { states.push_back(track ? track->GetNumber() : -1); }
    // Media command lines as the document's transport would hand them to the engine.
    void SendMciString(const char* command) override { mci.emplace_back(command ? command : ""); }
    // Noted as -1, just as SendTrackState notes a null track, so the two look the same in the log.
    void SendAllTrackStates(CSeq*) override { states.push_back(-1); }
    void LiveTouch(CTrack* track, ELive kind, bool hold, int channel, int number) override
    {
        // Indexed by the numeric value of ELive, so the order must follow its enumerators.
        static const char* const names[] = {"note", "keyaft", "cc", "rpn", "nrpn", "wheel", "chanaft"};
        std::string call = std::string(names[static_cast<int>(kind)]) + " " + std::to_string(track->GetNumber()) +
                           " " + std::to_string(hold) + " " + std::to_string(channel);
        // These two kinds carry no number: a held cc 7 on track 0, channel 2 reads "cc 0 1 2 7", a
        // held wheel "wheel 0 1 2".
        if (kind != ELive::Wheel && kind != ELive::ChanAft)
            call += " " + std::to_string(number);
        live.push_back(call);
    }
    std::vector<int> changed, ensured, states;
    std::vector<std::string> live, mci;
    std::vector<uint32_t> verbs;
    std::string layoutName;
    std::vector<std::string> programs;
    int32_t programResult = INT32_MIN;
    int ensureAnswer = 1;
    int playing = 0, recording = 0, modified = 0, audioInputs = 0;

private:
    FakeTransport& m_transport;
};

class WidgetFixture : public ::testing::Test {
protected:
    WidgetFixture() { IPanelMetrics::Install(&metrics); }
    ~WidgetFixture() override
    {
        // The panel was built on the song, so it goes first. The metrics are uninstalled last but
        // before the member itself dies, so no pointer to it is left installed.
        panel.reset();
        CSeq::Destroy(songPtr);
        IPanelMetrics::Install(nullptr);
    }

    // Fetches the track or creates it, then sets port and channel either way: a second call
    // without arguments puts them back to 0 and -1.
    CTrack* Track(int number, int port = 0, int channel = -1)
    {
        CTrack* t = song.GetTrack(number);
        if (!t)
            t = CTrack::Create(&song, number);
        t->SetPort(port);
        t->SetChannel(channel);
        return t;
    }

    CWidget* Make(int type, CWCluster* parent = nullptr)
    {
        return CWidgetCtlFactory::CreateWidget(type, panel.get(), parent ? parent : panel->GetRootCluster());
    }
    CWCluster* MakeCluster(CWCluster* parent = nullptr) { return static_cast<CWCluster*>(Make(kWidgetCluster, parent)); }
    // A widget placed and given a display range.
    CWidget* Placed(int type, int x, int y, int w, int h, CWCluster* parent = nullptr)
    {
        CWidget* widget = Make(type, parent);
        widget->SetRect(x, y, w, h);
        return widget;
    }

    // Members are initialised in this order, and each needs the ones above: the host takes the
    // transport, the panel takes the host, the song and the metrics.
    ServicesScope services;
    CPinnedMetrics metrics;
    CRecordingHost host{services.transport};
    CSeq* songPtr = CSeq::Create();
    CSeq& song = *songPtr;
    std::unique_ptr<CPanel> panel = MakePanel();

private:
    std::unique_ptr<CPanel> MakePanel()
    {
        // The panel member is initialised before the fixture's constructor body runs, so the
        // measures have to be installed here to be in place while the panel is built.
        IPanelMetrics::Install(&metrics);
        return std::make_unique<CPanel>(&host, &song);
    }
};
