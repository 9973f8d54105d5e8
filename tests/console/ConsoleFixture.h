// A document with a console of plain strips (a value per control, no windows), a transport that
// records what is sent live, and helpers for controller events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "QRVUtil/Set.h"
#include "console/ConsoleModel.h"
#include "console/TrackMix.h"
#include "document/DocViews.h"
#include "document/TunemillDoc.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "platform/registry/Registry.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqServices.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/StandInEngine.h"
#include "support/TestHome.h"
#include "support/TrackEvents.h"

struct LiveTransport : ISeqTransport {
    const CSeq* playSong = nullptr;
    bool playing = false;
    int32_t nowTick = 0;
    std::vector<CEvent> sent;
    std::vector<std::tuple<int, bool, int, int>> live; // track, hold, channel, controller

    // Needs both the flag and the same song, so another song's query is false during playback;
    // IsPlaySong ignores the flag.
    bool IsPlaying(const CSeq* song) const override { return playing && song == playSong; }
    bool IsPlaySong(const CSeq* song) const override { return song == playSong; }
    int32_t GetNowTick() const override { return nowTick; }
    void SendTrackEventNow(const CTrack*, const CEvent& event) override { sent.push_back(event); }
    void LiveController(int track, bool hold, int channel, int controller)
    {
        live.emplace_back(track, hold, channel, controller);
    }
};

// The document's play transport: what the console sends goes to the recorder above.
struct DocTransport : IPlayTransport {
    explicit DocTransport(LiveTransport& live) : recorder(live) {}
    LiveTransport& recorder;
    bool IsRunning() const override { return recorder.playing; }
    // The recorder keeps the song as const but the interface hands it out mutable. The cast is
    // sound because Play stores the fixture's own non-const song.
    CSeq* GetPlaySong() const override { return const_cast<CSeq*>(recorder.playSong); }
    void SendTrackEventNow(const CTrack* track, const CEvent& event) override { recorder.SendTrackEventNow(track, event); }
    void LiveTouch(const CTrack* track, ELive kind, bool hold, int channel, int number) override
    {
        // Other kinds of touch, and tracks of a song that is not the play song, leave no entry in
        // the recorder's live list.
        if (kind == ELive::Controller && IsPlaySong(track->GetSeq()))
            recorder.LiveController(track->GetNumber(), hold, channel, number);
    }
};

// Keeps each update the document sends to its views as a (hint, argument) pair, in order; the
// sending view is dropped.
struct HintLog : IDocViews {
    std::vector<std::pair<int, intptr_t>> hints;
    void UpdateAllViews(CView*, int hint, intptr_t arg) override { hints.emplace_back(hint, arg); }
    bool IsTrackViewActive() override { return false; }
};

// A control that keeps its value as the window part would, clamped to its range.
class PlainControl : public CConsoleControl {
public:
    void GetRange(float* low, float* high) const override
    {
        *low = m_low;
        *high = m_high;
    }

protected:
    float SetWindowValue(float value) override
    {
        // Returns the value as kept, not as asked: with the range 0..127, 200 is stored and
        // returned as 127.
        m_value = std::clamp(value, m_low, m_high);
        return m_value;
    }
    float GetWindowValue() const override { return m_value; }
    void SetControlRange(float low, float high) override
    {
        // Only the limits change here; the stored value is not clamped again until the next
        // SetWindowValue. Low must not exceed high, which std::clamp requires.
        m_low = low;
        m_high = high;
    }

private:
    float m_value = 0, m_low = 0, m_high = 127;
};

// Declared ahead because a strip points back to its console; the strip methods that call the
// console are defined below, once its type is complete.
class PlainConsole;

// A MIDI track strip's controls without windows.
class PlainStrip : public IConsoleStrip {
public:
    PlainStrip(PlainConsole* console, int track);
    int GetKind() const override { return kMidiTrack; }
    int GetIdentity() const override { return m_track; }
    int GetTrackNumber() const override { return m_track; }
    void SetTrack(int track) override { m_track = track; }
    CSeq* GetSong() override;
    bool IsRecordingConsole() override;
    void MarkRecorded() override;
    CConsoleControl* GetControl(int id) override
    {
        // The ids must match the table in the constructor. An id outside it gives null, which Move
        // does not check for, so tests pass it one of these five.
        switch (id) {
        case 537: return &chorus;
        case 538: return &reverb;
        case 541: return &volume;
        case 543: return &pan;
        case 539: return &mute;
        default: return nullptr;
        }
    }
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override
    {
        // Mute is left out here and is added only by ListControls, which puts it first.
        out.insert(out.end(), {&chorus, &reverb, &pan, &volume});
    }
    void ListControls(std::vector<CConsoleControl*>& out) override
    {
        out.push_back(&mute);
        ListRecordableControls(out);
    }
    bool CollectClipsAt(int, CSet<CStream*>*) override { return false; }
    void TakeSnapshot(CDuperSwapper* swapper, CSelection*, int time, CSet<CStream*>*) override
    {
        // Reads the track from the song at each call; the selection and the set of clips are not
        // used.
        CTrack* track = GetSong()->GetTrack(m_track);
        SnapshotMixControls(swapper, track, time, SMixControls{&volume, &pan, &chorus, &reverb});
    }
    // A user's move of a control: the value, then the control hears it.
    void Move(int id, float value)
    {
        GetControl(id)->SetValue(value, 0);
        GetControl(id)->OnValueChanged(value);
    }

    PlainControl volume, pan, chorus, reverb, mute;

private:
    PlainConsole* m_console;
    int m_track;
};

// Owns its strips, and they reach the document and the recording state through it.
class PlainConsole : public CConsoleModel {
public:
    explicit PlainConsole(CTunemillDoc* doc) : CConsoleModel(doc) {}
    int GetStripCount() const override { return static_cast<int>(strips.size()); }
    IConsoleStrip* GetStripAt(int index) const override { return strips[static_cast<size_t>(index)].get(); }
    PlainStrip* Add(int track)
    {
        // Strips are held by pointer, so the one returned stays valid when later additions make
        // the vector grow.
        strips.push_back(std::make_unique<PlainStrip>(this, track));
        return strips.back().get();
    }
    std::vector<std::unique_ptr<PlainStrip>> strips;
};

// Ties each control to its strip, its id and its controller number. Volume gets controller 7, so a
// recorded volume move to 110 at tick 600 on channel 0 is listed as {600, 0, 7, 110}.
inline PlainStrip::PlainStrip(PlainConsole* console, int track) : m_console(console), m_track(track)
{
    struct {
        PlainControl* control;
        int id, controller;
    } const made[] = {{&volume, 541, 7}, {&pan, 543, 10}, {&chorus, 537, 93}, {&reverb, 538, 91}, {&mute, 539, -1}};
    for (auto& m : made) {
        m.control->SetOwner(this);
        m.control->SetId(m.id);
        m.control->SetIdentity(track, m.controller, 0);
        // Mute has -1 in place of a controller number, and that also selects its on/off range 0..1
        // instead of 0..127.
        m.control->SetRange(0, m.controller == -1 ? 1 : 127);
    }
}
inline CSeq* PlainStrip::GetSong() { return m_console->GetConsoleDocument()->GetSong(); }
inline bool PlainStrip::IsRecordingConsole() { return m_console->IsRecordingConsole(); }
inline void PlainStrip::MarkRecorded() { m_console->MarkRecorded(); }

inline CEvent Controller(int32_t time, int number, int value, int channel = 0)
{
    CEvent e;
    e.InitWithData(CEvent::Control, number, value);
    e.SetChannel(channel);
    e.SetTime(time);
    return e;
}

// (time, channel, number, value) of every controller event of a clip.
using CcList = std::vector<std::tuple<int, int, int, int>>;
inline CcList ControllersOf(const CStream* clip)
{
    CcList out;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        int32_t time = 0;
        const CEvent* e = clip->GetEventPtr(i, &time);
        // Notes and other kinds of event are skipped, so a test's expected list needs controllers
        // only.
        if (e->GetType() == CEvent::Control)
            out.emplace_back(time, e->GetChannel(), e->GetParamNumber(), e->GetParamValue());
    }
    return out;
}
// Every controller event of a track, clip by clip.
inline CcList ControllersOf(const CTrack* track)
{
    CcList out;
    for (CStream* clip : ClipsOnTrack(track)) {
        CcList one = ControllersOf(clip);
        out.insert(out.end(), one.begin(), one.end());
    }
    // Clips may overlap in time, so the joined list is sorted by time alone; the stable sort keeps
    // events of equal time in clip order.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return std::get<0>(a) < std::get<0>(b); });
    return out;
}

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registry state loaded by an earlier test must not reach this document, so it is dropped
        // before the document is made and again after it is gone.
        RegUnloadAll();
        doc = std::make_unique<CTunemillDoc>(128);
        doc->SetServices(services);
        doc->SetViews(&views);
        song = doc->GetSong();
        console = std::make_unique<PlainConsole>(doc.get());
    }
    void TearDown() override
    {
        // The console was built on the document and refers to it, so it goes first.
        console.reset();
        doc.reset();
        RegUnloadAll();
    }
    // Port and channel apply only when the track is made here; for a track that exists they are
    // ignored.
    CTrack* Track(int number, int port = 0, int channel = 0)
    {
        CTrack* t = song->GetTrack(number);
        if (!t) {
            t = CTrack::Create(song, number);
            t->SetPort(port);
            t->SetChannel(channel);
        }
        return t;
    }
    // Makes the track too if it is missing. Each event's place is looked up from its own time.
    CStream* Clip(int track, const std::vector<CEvent>& events)
    {
        CStream* clip = CStream::Create(Track(track), 16, true);
        for (const CEvent& e : events)
            clip->InsertEvents(clip->FindTimeAfter(e.GetTime()), e, 1);
        return clip;
    }
    // Play from the time: the console becomes the active one.
    void Play(int32_t from)
    {
        song->SetNow(from);
        transport.nowTick = from;
        transport.playing = true;
        transport.playSong = song;
        CConsoleModel::SetActiveConsole(doc.get());
    }
    std::string LastUndoName()
    {
        // An empty history gives an empty name, as there is no last entry to ask.
        CUndoHistory& h = doc->GetUndoHistory();
        return h.GetCount() > 0 ? h.GetAt(h.GetCount() - 1)->GetName() : "";
    }
    // Moves the transport's clock only; the song's own position stays where Play put it until
    // Stop.
    void At(int32_t now) { transport.nowTick = now; }
    void Stop()
    {
        transport.playing = false;
        // The song takes over the tick where the transport stopped: after Play(480) and At(720) it
        // stands at 720. The play song is cleared before the console ends, so IsPlaySong is
        // already false when EndActiveConsole runs.
        song->SetNow(transport.nowTick);
        transport.playSong = nullptr;
        CConsoleModel::EndActiveConsole(false);
    }

    TestHome home;
    // Declared before the engine and the document transport, which keep references to it: members
    // are built in this order and destroyed in reverse.
    LiveTransport transport;
    StandInEngine engine{transport};  // the document's song is made under it
    DocTransport docTransport{transport};
    CDocServices services{docTransport};
    HintLog views;
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
    std::unique_ptr<PlainConsole> console;
};
