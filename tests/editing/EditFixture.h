// A document with a small song and a view that records the hints it hears.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "document/DocViews.h"
#include "platform/registry/Registry.h"
#include "support/TestHome.h"
#include "document/TunemillDoc.h"
#include "editing/PasteOptions.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

struct RecordingViews : IDocViews {
    std::vector<std::pair<int, intptr_t>> hints;
    bool trackViewActive = false;
    void UpdateAllViews(CView*, int hint, intptr_t arg) override { hints.emplace_back(hint, arg); }
    bool IsTrackViewActive() override { return trackViewActive; }
    std::vector<int> HintNumbers() const
    {
        std::vector<int> out;
        for (auto& h : hints)
            out.push_back(h.first);
        return out;
    }
};

inline CEvent Note(int32_t time, int key, int velocity = 100, int duration = 60)
{
    CEvent e;
    e.Init(CEvent::Note, time);
    e.SetKey(key);
    e.SetVelocity(velocity);
    e.SetDuration(duration);
    return e;
}

class EditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        // Paste remembers its last options for the run: each test starts from the defaults.
        GetPasteOptions() = CPasteOptions();
        doc = std::make_unique<CTunemillDoc>(128);
        doc->SetViews(&views);
        song = doc->GetSong();
    }
    // A track with one clip of notes at the given times.
    CStream* AddClip(int track, std::vector<int32_t> times)
    {
        CTrack* t = song->GetTrack(track);
        if (!t)
            t = CTrack::Create(song, track);
        CStream* clip = CStream::Create(t, 16, true);
        int key = 60;
        for (int32_t time : times)
            clip->AppendEvent(Note(time, key++));
        return clip;
    }
    void TearDown() override
    {
        doc.reset();
        RegUnloadAll();
        GetPasteOptions() = CPasteOptions();
    }
    CTrkEvtSelection* Sel() { return doc->GetSelection(); }

    TestHome home; // no test reads or writes the user's settings

    RecordingViews views;
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
};
