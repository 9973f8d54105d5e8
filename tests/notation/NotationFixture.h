// Songs for the notation tests: built in memory, saved as a project file and loaded back through
// the song loader, then laid out with default settings; and the layout written as short texts.
#pragma once

#include "notation/StaffDoc.h"
#include "notation/StaffLayout.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct NoteSpec {
    int tick;
    int key;
    int duration;
    int channel = 0;
    int velocity = 100;
};

struct SongDeleter {
    void operator()(CSeq* song) const { CSeq::Destroy(song); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

class NotationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_song.reset(CSeq::Create());
        ASSERT_TRUE(m_song);
        m_song->SetTimebase(120);
    }

    CTrack* AddTrack(int number, const std::vector<NoteSpec>& notes, int clef = -127, int split = 0)
    {
        CTrack* track = CTrack::Create(m_song.get(), number);
        CStream* clip = CStream::Create(track, 0, true);
        for (const NoteSpec& n : notes) {
            CEvent e;
            e.Init(CEvent::Note, n.tick);
            e.SetChannel(n.channel);
            e.SetKey(n.key);
            e.SetVelocity(n.velocity);
            e.SetDuration(n.duration);
            clip->InsertEvents(clip->GetEventCount(), e, 1);
        }
        track->SetStoredPair(clef, split);
        return track;
    }

    void AddText(int track, int type, int tick, const char* text)
    {
        CStream* clip = m_song->GetTrack(track)->GetStreams().GetAt(0);
        CEvent e;
        e.Init(type, tick);
        e.SetText(text);
        clip->InsertEvents(clip->FindTimeAfter(tick), e, 1);
    }

    void SetMeter(int measure, int beats, int beatValue, int key = 0)
    {
        MeterKeyEntry e;
        e.measure = measure;
        e.beats = beats;
        e.beatValue = beatValue;
        e.key = key;
        ASSERT_TRUE(m_song->GetMeterKeyMap()->InsertEntry(e));
    }

    // Saves the song as a project file and loads it back: what the layout reads comes from disk.
    void SaveAndLoad()
    {
        std::string path = m_home.Path() + "/song.sqp";
        m_song->SetFileKind(CSeq::ProjectFile);
        ASSERT_EQ(SaveSongToPath(m_song.get(), path), sfsSuccess);
        m_song.reset(CSeq::Create());
        int status = LoadSongFromPath(m_song.get(), path);
        ASSERT_TRUE(status == sfsSuccess || IsSongFileWarning(status)) << status;
    }

    // Loads the song from disk, lays the tracks out from measure first with the settings given.
    CStaffLayout& Layout(std::vector<int> tracks, int first = 1, int resolution = 2, bool fill = false,
                         bool trim = false)
    {
        SaveAndLoad();
        m_doc = std::make_unique<CStaffDoc>(m_song.get());
        m_doc->SetResolution(resolution);
        m_doc->fill = fill;
        m_doc->trim = trim;
        m_layout = std::make_unique<CStaffLayout>(m_song.get(), m_doc.get());
        EXPECT_EQ(m_layout->SetStaffTracks(tracks), 1);
        m_layout->SetLeftTime(m_song->GetMeterKeyMap()->MBTToTicks(first, 1, 0));
        EXPECT_EQ(m_layout->RebuildLayout(-1, first, 100000), -1);
        return *m_layout;
    }

    // A voice as text: groups "length" (+ "t" for 48ths), then ":" and the steps of a chord, each
    // with its shown accidental and "~" for a tie to the next piece, "^" before a tie from the
    // previous one; "r" for a rest.
    static std::string VoiceText(const VoiceNode* v)
    {
        std::string out;
        for (const NoteGroup* g = v->groups; g; g = g->next) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(g->length);
            if (g->unit == 48)
                out += 't';
            if (!g->notes) {
                out += 'r';
                continue;
            }
            out += ':';
            for (const NoteItem* n = g->notes; n; n = n->next) {
                if (n != g->notes)
                    out += ',';
                if (n->flags & TiedFromPrevious)
                    out += '^';
                out += std::to_string(n->step);
                if (!(n->accidental & AccidentalHidden))
                    out += n->accidental == ' ' ? 'n' : n->accidental == '"' ? 'd' : static_cast<char>(n->accidental);
                if (n->flags & TiedToNext)
                    out += '~';
            }
        }
        return out;
    }

    // Every voice of a staff in a slot, one text each.
    std::vector<std::string> Voices(int slot, int staff = 0) const
    {
        std::vector<std::string> out;
        for (const VoiceNode* v = m_layout->GetSlot(slot).voices[staff]; v; v = v->next)
            out.push_back(VoiceText(v));
        return out;
    }

    TestHome m_home;
    SongPtr m_song;
    std::unique_ptr<CStaffDoc> m_doc;
    std::unique_ptr<CStaffLayout> m_layout;
};
