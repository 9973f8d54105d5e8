// The dense piano piece of the notation benchmarks (eight grand-staff tracks of sixteenth runs with
// accidentals, chords, ties over bar lines and triplets) written as a MIDI file, and a screen of it
// opened through the song loader and laid out eight measures wide.
#pragma once

#include "BigSong.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "notation/StaffLayout.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include <memory>
#include <string>
#include <vector>

namespace notation_bench {
inline constexpr int kTracks = 8;
inline constexpr int kMeasures = 1200;
inline constexpr int kFirst = 600;

struct SongDeleter {
    void operator()(CSeq* song) const { CSeq::Destroy(song); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

inline void AddNote(CStream* clip, int tick, int key, int duration, int channel)
{
    CEvent e;
    e.Init(CEvent::Note, tick);
    e.SetChannel(channel);
    e.SetKey(key);
    e.SetVelocity(64 + key % 40);
    e.SetDuration(duration);
    clip->InsertEvents(clip->GetEventCount(), e, 1);
}

// The piano piece, at timebase 480: the right hand runs in sixteenths through a chromatic scale
// with a triplet on every third beat, the left hand holds chords from beat 4 over the bar line.
inline std::string PianoPieceFile()
{
    static std::string path;
    if (!path.empty())
        return path;
    CSysxBankHost::InstallIfNone();
    SongPtr song(CSeq::Create());
    song->SetTimebase(480);
    for (int t = 0; t < kTracks; ++t) {
        CTrack* track = CTrack::Create(song.get(), t);
        CStream* clip = CStream::Create(track, 0, true);
        for (int m = 0; m < kMeasures; ++m) {
            int bar = m * 1920;
            for (int beat = 0; beat < 4; ++beat) {
                int at = bar + beat * 480;
                if (beat == 2) {
                    for (int i = 0; i < 3; ++i)
                        AddNote(clip, at + i * 160, 74 + (m + i + t) % 12, 160, t);
                } else {
                    for (int i = 0; i < 4; ++i)
                        AddNote(clip, at + i * 120, 72 + (m * 5 + beat * 4 + i + t) % 19, 110, t);
                }
            }
            int root = 36 + (m + t) % 12;
            for (int k : {0, 4, 7})
                AddNote(clip, bar + 1440, root + k, 960, t);
            AddNote(clip, bar, root - 12 + 24, 480, t);
        }
    }
    path = BenchFilePath("notation-piano.mid");
    song->SetFileKind(CSeq::Smf1);
    if (SaveSongToPath(song.get(), path) != sfsSuccess)
        path.clear();
    return path;
}

struct Screen {
    SongPtr song;
    std::unique_ptr<CStaffDoc> doc;
    std::unique_ptr<CStaffLayout> layout;
    int width = 0;
};

inline std::unique_ptr<Screen> OpenScreen(const std::string& file, int preScan, int first)
{
    auto s = std::make_unique<Screen>();
    s->song.reset(CSeq::Create());
    int status = LoadSongFromPath(s->song.get(), file);
    if (status != sfsSuccess && !IsSongFileWarning(status))
        return nullptr;
    s->doc = std::make_unique<CStaffDoc>(s->song.get());
    s->doc->SetResolution(3);
    SetPreScanCount(preScan);
    s->layout = std::make_unique<CStaffLayout>(s->song.get(), s->doc.get());
    std::vector<int> tracks;
    const CDict<int, CTrack*>& all = s->song->GetTracks();
    for (int t = 0; t < all.GetCount(); ++t)
        tracks.push_back(all.GetKeyAt(t));
    s->layout->SetStaffTracks(tracks);
    s->layout->SetLeftTime(s->song->GetMeterKeyMap()->MBTToTicks(first, 1, 0));
    // The width that shows eight measures.
    s->layout->RebuildLayout(-1, first, 1 << 20);
    const MeasureSlot& eighth = s->layout->GetSlot(8);
    int barOfNinth = eighth.xOrigin + ((eighth.pixelsPerWhole * eighth.beats * eighth.beatLength + 16) >> 5);
    s->width = barOfNinth - s->layout->GetOriginX() - 1;
    return s;
}

} // namespace notation_bench
