// Song loading: detection, the native chunk loop, and the repairs older files need.
#include "song/SeqFile.h"

#include "audio/AudEvent.h"
#include "song/ChunkScope.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqAudBridge.h"
#include "song/SeqFileChunks.h"
#include "song/SeqFileIo.h"
#include "song/SmfReader.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cstring>

namespace {

ChunkReadFn FindReader(uint8_t id)
{
    const ChunkReader* (*const groups[])(int&) = {SongChunkReaders, TrackChunkReaders, AudioChunkReaders};
    for (auto group : groups) {
        int count = 0;
        const ChunkReader* table = group(count);
        for (int i = 0; i < count; ++i)
            if (table[i].id == id)
                return table[i].read;
    }
    return nullptr;
}

void ReadNativeSong(CFile& file, CSeq& song, SeqLoadState& state, int& status)
{
    int version = ReadNativeHeader(file, status);
    if (status != sfsSuccess)
        return;
    if (version == kNativeVersion)
        song.SetFileKind(CSeq::ProjectFile);
    else if (version == kNativeVersionOld)
        song.SetFileKind(CSeq::OldProjectFile);
    else {
        status = sfsBadFormat;
        return;
    }
    // The file names its title when it has one; without that item the title is empty, not the
    // new song's default, so that loading and saving again gives the same file.
    song.SetText(CSeq::Title, "");
    // One damaged chunk does not stop the load: the last failing chunk decides the result.
    int result = sfsSuccess;
    for (;;) {
        uint8_t id = 0;
        if (!ReadChunkId(file, id) || id == chunkEnd)
            break;
        NativeReader reader{file, song, state};
        if (ChunkReadFn read = FindReader(id)) {
            {
                CChunkScope scope(file, reader.status);
                read(reader, scope);
            }
            if (reader.status != sfsSuccess)
                result = reader.status;
        } else if (!SkipChunk(file, reader.status)) {
            result = reader.status;
            break;
        }
    }
    state.storages.clear();
    // Locked markers were placed under the SMPTE offset read so far; a later chunk may have moved
    // them before the start, where the marker chunk's reader never puts one.
    if (CMarkerList* markers = song.GetMarkers())
        markers->MoveToSongStart();
    // Meters were kept to what the timebase read so far allows; a later timebase chunk may allow
    // less.
    if (CMeterKeyMap* meters = song.GetMeterKeyMap()) {
        for (int i = 0; i < meters->GetCount(); ++i)
            meters->SetEntry(i, meters->GetEntry(i), false);
        meters->Recalc(0);
    }

    const CSeq::ChannelMap& map = song.GetChannelMap();
    if (map.flag)
        for (int c = 0; c < 16; ++c)
            if (CTrack* track = song.GetTrack(map.tracks[c]))
                track->SetMidiInputChannels(1u << c, 0);
    status = result;
}

// x * y / z, rounded to the nearest integer with halves away from zero.
int MulDivRound(int64_t x, int64_t y, int64_t z)
{
    int64_t p = x * y;
    int64_t q = (p >= 0 ? p + z / 2 : p - z / 2) / z;
    return static_cast<int>(q);
}

// Tracks of earlier programs had a loop count; their first clip repeats as linked clips.
void ExpandLoopedTracks(CSeq& song, SeqLoadState& state, int& status)
{
    const CMeterKeyMap* map = song.GetMeterKeyMap();
    if (!map)
        return;
    int room = map->MeasureAt(map->NextMeasureStart(song.GetLastEventTime()) - 1);
    room = std::max(room, 250);
    for (const auto& [number, loops] : state.loopedTracks) {
        CTrack* track = song.GetTrack(number);
        if (loops <= 1 || !track || track->GetStreams().GetCount() == 0)
            continue;
        CStream* first = track->GetStreams().GetAt(0);
        int period = map->NextMeasureStart(first->GetLastEventTime());
        int measures = std::max(map->MeasureAt(period - 1), 1);
        int n = loops;
        if (n == 9999) {
            n = std::max((room + measures - 1) / measures, 1);
        } else if (static_cast<int64_t>(measures) * n > room) {
            n = std::max((room + measures - 1) / measures, 1);
            state.loopsCut = true;
        }
        int64_t start = first->GetStartTime();
        for (int i = 1; i < n; ++i) {
            CStream* copy = CStream::Clone(first, track, CStream::CloneLinked);
            if (!copy) {
                status = sfsOutOfMemory;
                return;
            }
            start += period;
            copy->SetStartTime(start);
        }
    }
}

// Files without the volume scale marker hold audio volumes on the older scale, combined with
// the track volume.
void FixAudioEventVolumes(CSeq& song)
{
    CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        int p = track->GetVelPlus();
        int v = track->GetVolume() == -1 ? 127 : track->GetVolume();
        bool hadAudio = false;
        CWArray<CStream*>& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            if (clip->GetAudioEventCount() <= 0)
                continue;
            hadAudio = true;
            CEvent e;
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                clip->GetEvent(e, i);
                if (e.GetType() != CEvent::Audio)
                    continue;
                int m = std::clamp(MulDivRound(e.GetVelocity() + p, v, 127), 0, 127);
                int n = m < 4 ? 0 : MulDivRound(m - 4, 32, 123) + 79;
                e.SetVelocity(std::clamp(n - p, 0, 127));
                clip->SetEvent(i, e);
            }
        }
        if (hadAudio)
            track->SetVolume(127);
    }
}

} // namespace

int ReadNativeHeader(CFile& file, int& status)
{
    char signature[8];
    if (!ReadBytes(file, signature, sizeof signature, status) ||
        std::memcmp(signature, kNativeSignature, sizeof signature) != 0)
        return 0;
    if (ReadByte(file, status) != 0x1A)
        return 0;
    return ReadWord(file, status);
}

bool IsSmfFile(CFile& file, int& format, int& status)
{
    bool is = false;
    char id[4];
    if (ReadBytes(file, id, 4, status) && std::memcmp(id, "MThd", 4) == 0) {
        uint8_t b[6];
        if (ReadBytes(file, b, 6, status)) {
            uint32_t length = (uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
            format = (b[4] << 8) | b[5];
            is = length >= 6 && format <= 2 && status == sfsSuccess;
        }
    }
    file.SeekToBegin();
    return is;
}

bool IsRmidFile(CFile& file, int& status)
{
    bool is = false;
    char id[4];
    if (ReadBytes(file, id, 4, status) && std::memcmp(id, "RIFF", 4) == 0) {
        ReadDword(file, status);
        is = ReadBytes(file, id, 4, status) && std::memcmp(id, "RMID", 4) == 0;
    }
    file.SeekToBegin();
    return is;
}

int LoadSong(CSeq* song, CFile& file, const char* path, std::string* detail)
{
    if (detail)
        detail->clear();
    if (!song)
        return sfsOutOfMemory;
    SeqLoadState state;
    if (path)
        state.path = path;
    int status = sfsSuccess;
    int64_t start = file.GetPosition();
    if (start < 0)
        return sfsReadError;
    // Every tempo entry read would move the audio clips again: they move once, at the end.
    CSeqAudBridge::CRefillHold refillOnce(song->GetAudBridge());

    // A file too short for the header is simply not a native file.
    int headerStatus = sfsSuccess;
    int version = ReadNativeHeader(file, headerStatus);
    file.Seek(start, CFile::begin);
    int format = 0;
    int probe = sfsSuccess;
    if (version == kNativeVersion || version == kNativeVersionOld) {
        ReadNativeSong(file, *song, state, status);
    } else if (IsSmfFile(file, format, probe)) {
        song->SetFileKind(format == 0 ? CSeq::Smf0 : CSeq::Smf1);
        file.Seek(start, CFile::begin);
        ReadSmf(file, song, status, detail);
    } else if (probe = sfsSuccess; IsRmidFile(file, probe)) {
        song->SetFileKind(CSeq::Riff0);
        file.Seek(start, CFile::begin);
        ReadRmid(file, song, status, detail);
    } else {
        // The MIDI reader also finds a file behind a 128-byte header; anything else stays
        // not a MIDI file.
        file.Seek(start, CFile::begin);
        ReadSmf(file, song, status, detail);
    }
    if (!state.loopedTracks.empty())
        ExpandLoopedTracks(*song, state, status);

    if (status == sfsSuccess) {
        if (state.missingAudio)
            status = sfsMissingAudio;
        else if (state.loopsCut)
            status = sfsLoopsCut;
        else if (state.effectsCleared)
            status = sfsEffectsCleared;
        else if (state.monoEffectsReplaced)
            status = sfsMonoEffectsReplaced;
        else if (state.engineError16)
            status = sfsAudioEngine16;
        else if (state.missingVideo)
            status = sfsMissingVideo;
        else if (state.volumeScale == 0)
            FixAudioEventVolumes(*song);
    }
    return status;
}

int LoadSongFromPath(CSeq* song, const std::string& path, std::string* detail)
{
    if (detail)
        detail->clear();
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return sfsCannotOpen;
    try {
        return LoadSong(song, file, path.c_str(), detail);
    } catch (const CFileException&) {
        return sfsReadError;
    }
}
