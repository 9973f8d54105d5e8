// Shared helpers of the song-model tests: a song with tracks, note events, and an events sink that
// mirrors a clip's indexes so that tests can check every reported insertion, deletion and exchange.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

struct SongDeleter {
    void operator()(CSeq* song) const { CSeq::Destroy(song); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

inline SongPtr MakeSong()
{
    SongPtr song(CSeq::Create());
    EXPECT_NE(song, nullptr);
    return song;
}

// A note whose key doubles as an identity in mirror checks.
inline CEvent Note(int32_t time, int key, int duration = 120)
{
    CEvent e;
    e.Init(CEvent::Note, time);
    e.SetKey(key);
    e.SetDuration(duration);
    return e;
}

// A clip holding notes at the given absolute times, in order, with keys 0, 1, 2, ...
inline CStream* ClipWithNotes(CTrack* track, const std::vector<int32_t>& times)
{
    CStream* clip = CStream::Create(track, 0, true);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_TRUE(clip->InsertEvents(clip->GetEventCount(), Note(times[i], static_cast<int>(i) & 0x7F), 1));
    return clip;
}

inline std::vector<int32_t> AbsTimes(const CStream* clip)
{
    std::vector<int32_t> out;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        int32_t t = 0;
        clip->GetEventPtr(i, &t);
        out.push_back(t);
    }
    return out;
}

inline std::vector<uint32_t> Words(const CStream* clip)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < clip->GetEventCount(); ++i)
        out.push_back(clip->GetEventPtr(i, nullptr)->GetWord1());
    return out;
}

// Follows a clip's events by identity (word 1 of plain events) through the notifications alone.
struct MirrorSink : IStreamEventsAdviseSink {
    std::vector<int64_t> ids;
    int inserted = 0, deleted = 0, swapped = 0;

    void Load(const CStream* clip)
    {
        ids.clear();
        for (uint32_t w : Words(clip))
            ids.push_back(w);
    }
    void OnEventsInserted(CStream*, int first, int count) override
    {
        ++inserted;
        ids.insert(ids.begin() + first, static_cast<size_t>(count), -1);
    }
    void OnEventsDeleted(CStream*, int first, int count) override
    {
        ++deleted;
        ids.erase(ids.begin() + first, ids.begin() + first + count);
    }
    void OnEventsSwapped(CStream*, int a, int b) override
    {
        ++swapped;
        std::swap(ids[a], ids[b]);
    }
    // Every event the mirror knew sits where the mirror says; new ones fill the placeholders.
    void ExpectMatches(const CStream* clip) const
    {
        std::vector<uint32_t> words = Words(clip);
        ASSERT_EQ(ids.size(), words.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] >= 0) {
                EXPECT_EQ(static_cast<uint32_t>(ids[i]), words[i]) << "at index " << i;
            }
        }
    }
};
