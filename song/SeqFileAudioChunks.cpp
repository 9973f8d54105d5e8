// Audio, video, effect and per-track chunks of the native project file. What the audio engine
// cannot take yet (effects, and video without the video engine) is kept as bytes and written back.
#include "song/SeqFileChunks.h"

#include "audio/AudArchive.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "platform/sys/File.h"
#include "song/ChunkScope.h"
#include "song/Seq.h"
#include "song/SeqAudFxHost.h"
#include "song/SeqBag.h"
#include "song/SeqFileIo.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "song/SeqVideoHost.h"

#include <cerrno>
#include <cstring>

namespace {

const uint32_t kEndOfList = 0x7FFFFFFF;

std::vector<uint8_t> Body(CChunkScope& scope)
{
    std::vector<uint8_t> body(scope.Remaining());
    if (!scope.Read(body.data(), body.size()))
        body.clear();
    return body;
}

std::vector<uint8_t> Dwords(std::initializer_list<uint32_t> values)
{
    CMemFile f;
    for (uint32_t v : values)
        WriteDword(f, v);
    return f.Data();
}

// The empty forms of the engine's chunks: what a song without effects, envelopes or video has.
const std::vector<uint8_t>& EmptyFxLoops() { static const auto v = Dwords({kEndOfList, kEndOfList}); return v; }
const std::vector<uint8_t>& EmptyFxMasters() { static const auto v = Dwords({kEndOfList}); return v; }
const std::vector<uint8_t>& EmptyVideo() { static const std::vector<uint8_t> v = {0, 0, 0, 0, 0, 0}; return v; }
constexpr int32_t kVideoMalformed = static_cast<int32_t>(0x80004005u);

// Keeps a chunk body that differs from its empty form; a later chunk of the same id replaces it.
void KeepBody(NativeReader& r, uint8_t id, const std::vector<uint8_t>& body, const std::vector<uint8_t>* empty)
{
    std::string name = KeptName(id);
    DropKeptBytes(r.song, name);
    if (body.empty() || (empty && body == *empty))
        return;
    if (!KeepBytes(r.song, name, body))
        r.status = sfsOutOfMemory;
}

void KeepChunk(NativeReader& r, CChunkScope& scope, uint8_t id, const std::vector<uint8_t>* empty)
{
    std::vector<uint8_t> body = Body(scope);
    if (scope.Ok())
        KeepBody(r, id, body, empty);
}

void WriteKeptOr(NativeWriter& w, uint8_t id, const std::vector<uint8_t>& fallback)
{
    std::vector<uint8_t> kept;
    WriteFixedChunk(w, id, GetKeptBytes(w.song, KeptName(id), kept) ? kept : fallback);
}

// Every audio event of the song in the order the per-event chunks list them.
template <class Fn>
void ForEachAudioEvent(CSeq& song, Fn fn)
{
    CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            int left = clip->GetAudioEventCount();
            for (int i = 0; left > 0 && i < clip->GetEventCount(); ++i) {
                const CEvent* e = clip->GetEventPtr(i, nullptr);
                if (e->GetType() != CEvent::Audio)
                    continue;
                --left;
                if (!fn(e->GetAudEvent()))
                    return;
            }
        }
    }
}

void ReadAudioArchive(NativeReader& r, CChunkScope& scope)
{
    std::vector<uint8_t> body = Body(scope);
    if (!scope.Ok())
        return;
    auto archive = std::make_shared<CAudArchive>();
    // A bundle being opened gives its own files for the paths the chunk names.
    if (!archive->ReadChunk(body.data(), body.size(), r.song.GetAudDocument())) {
        // Another engine's archive: kept as bytes for the next save.
        KeepBody(r, chunkAudioArchive, body, nullptr);
        return;
    }
    DropKeptBytes(r.song, KeptName(chunkAudioArchive));
    // The song plays at the rate its audio is kept at, whatever a device runs at (playback
    // converts): its clips' samples are read before the track chunks place them.
    if (CAudDocument* doc = r.song.GetAudDocument(); doc && archive->GetRate() > 0)
        doc->SetSampleRate(archive->GetRate());
    if (archive->GetMissingCount() > 0)
        r.state.missingAudio = true;
    r.state.audio = std::move(archive);
}
// The effect chunks go to the effect host's chains; without one they are kept as bytes. Its
// result 1 (something not made or restored) warns that effects were cleared; 2 (replaced or
// dropped) only from the loops and inserts, as the mono effects replaced.
void ReadFxChunk(NativeReader& r, CChunkScope& scope, uint8_t id)
{
    const bool loops = id == chunkFxLoops;
    ISeqAudFxHost* host = ISeqAudFxHost::Get();
    if (!host) {
        KeepChunk(r, scope, id, loops ? &EmptyFxLoops() : &EmptyFxMasters());
        return;
    }
    std::vector<uint8_t> body = Body(scope);
    DropKeptBytes(r.song, KeptName(id));
    if (!scope.Ok())
        return;
    CAudDocument& doc = *r.song.GetAudDocument();
    const int result = loops ? host->ReadLoopsAndInserts(doc, body.data(), body.size()) : host->ReadMasters(doc, body.data(), body.size());
    if (result == 1)
        r.state.effectsCleared = true;
    else if (result == 2 && loops)
        r.state.monoEffectsReplaced = true;
}
void ReadFxLoops(NativeReader& r, CChunkScope& scope) { ReadFxChunk(r, scope, chunkFxLoops); }
void ReadFxMasters(NativeReader& r, CChunkScope& scope) { ReadFxChunk(r, scope, chunkFxMasters); }
// Each audio event's envelopes in walk order. An empty body is a song saved before envelopes
// were kept: its clips have none.
void ReadEnvelopes(NativeReader& r, CChunkScope& scope)
{
    std::vector<uint8_t> body = Body(scope);
    DropKeptBytes(r.song, KeptName(chunkEnvelopes));
    if (!scope.Ok() || body.empty())
        return;
    size_t at = 0;
    ForEachAudioEvent(r.song, [&](CAudEvent* audio) {
        size_t used = 0;
        // An event without its clip was written as an empty mask.
        const bool ok = audio ? audio->LoadEnvelopes(body.data() + at, body.size() - at, used)
                              : body.size() - at >= 4 && !body[at] && !body[at + 1] && !body[at + 2] && !body[at + 3];
        used = audio ? used : 4;
        if (!ok) {
            r.status = sfsReadError;
            return false;
        }
        at += used;
        return true;
    });
}
// A word, then the video track's clips. A file that cannot be found leaves null video in its place
// (kept for the next save) and the load's warning. Without the video engine the bytes are kept.
void ReadVideo(NativeReader& r, CChunkScope& scope)
{
    ISeqVideoHost* host = ISeqVideoHost::Get();
    if (!host) {
        KeepChunk(r, scope, chunkVideo, &EmptyVideo());
        return;
    }
    std::vector<uint8_t> body = Body(scope);
    DropKeptBytes(r.song, KeptName(chunkVideo));
    if (!scope.Ok())
        return;
    const int32_t result =
        body.size() < 2 ? kVideoMalformed : host->LoadVideoClips(r.song.GetAudDocument(), body.data() + 2, body.size() - 2);
    if (result < 0)
        r.status = result == kVideoMalformed ? sfsReadError : sfsOutOfMemory;
    else if (result == 1)
        r.state.missingVideo = true;
}

void ReadVolumeScale(NativeReader& r, CChunkScope& scope)
{
    uint32_t v = scope.ReadDword();
    if (scope.Ok())
        r.state.volumeScale = v;
}

// One dword per track, in track order, handed to apply.
template <void (*Apply)(CTrack&, int32_t)>
void ReadPerTrack(NativeReader& r, CChunkScope& scope)
{
    CDict<int, CTrack*>& tracks = r.song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        int32_t v = scope.ReadSDword();
        if (!scope.Ok())
            return;
        Apply(*tracks.GetValueAt(i), v);
    }
}

void ApplyAudioInput(CTrack& t, int32_t v)
{
    if (v >= -1)
        t.SetAudioInput(v);
}
void ApplyMidiInputs(CTrack& t, int32_t v) { t.SetMidiInputChannels(static_cast<uint32_t>(v), 0); }
void ApplyMixAutomation(CTrack& t, int32_t v) { t.SetMixAutomationFlag(v != 0); }

void ReadAuxBuses(NativeReader& r, CChunkScope& scope)
{
    CDict<int, CTrack*>& tracks = r.song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        for (int bus = 0; bus < 16; ++bus) {
            uint32_t v = scope.ReadDword();
            if (!scope.Ok())
                return;
            if (CTrack::IsAudioPort(track->GetPort()))
                track->SetUseAuxBus(bus, v != 0);
        }
    }
}

// Pairs of (channel and controller, value); a key holds the channel in its low and the controller
// in its high 16 bits.
bool ReadCtrlPairs(CChunkScope& scope, std::vector<std::pair<uint32_t, int32_t>>& pairs)
{
    uint32_t count = scope.ReadDword();
    if (!scope.Ok())
        return false;
    if (!scope.Fits(uint64_t(count) * 8)) {
        scope.Status() = sfsReadError;
        return false;
    }
    pairs.resize(count);
    for (auto& p : pairs) {
        p.first = scope.ReadDword();
        p.second = scope.ReadSDword();
    }
    return scope.Ok();
}

void ReadCtrlValues(NativeReader& r, CChunkScope& scope)
{
    std::vector<std::pair<uint32_t, int32_t>> pairs;
    int64_t docStart = scope.GetFile().GetPosition();
    if (!ReadCtrlPairs(scope, pairs))
        return;
    std::string name = KeptName(chunkCtrlValues);
    DropKeptBytes(r.song, name);
    if (CAudDocument* doc = r.song.GetAudDocument()) {
        for (const auto& [key, value] : pairs)
            if (!doc->SetCurrentCtrlValue(static_cast<int16_t>(key), static_cast<int16_t>(key >> 16), value))
                r.status = sfsOutOfMemory;
    } else if (!pairs.empty()) {
        // A song without an audio document keeps the document's pairs as bytes for the next save.
        std::vector<uint8_t> bytes(static_cast<size_t>(scope.GetFile().GetPosition() - docStart));
        scope.GetFile().Seek(docStart, CFile::begin);
        scope.Read(bytes.data(), bytes.size());
        if (!KeepBytes(r.song, name, bytes))
            r.status = sfsOutOfMemory;
    }
    CDict<int, CTrack*>& tracks = r.song.GetTracks();
    for (int i = 0; i < tracks.GetCount() && scope.Ok(); ++i) {
        if (!ReadCtrlPairs(scope, pairs))
            return;
        if (CAudTrack* audio = tracks.GetValueAt(i)->GetAudTrack())
            for (const auto& [key, value] : pairs)
                audio->SetCurrentCtrlValue(static_cast<int16_t>(key), static_cast<int16_t>(key >> 16), value);
    }
}

void ReadAnchors(NativeReader& r, CChunkScope& scope)
{
    ForEachAudioEvent(r.song, [&](CAudEvent* audio) {
        uint32_t v = scope.ReadDword();
        if (!scope.Ok())
            return false;
        if (audio)
            audio->SetAnchorPoint(static_cast<int32_t>(v));
        return true;
    });
}

const ChunkReader kAudioReaders[] = {
    {chunkAudioArchive, ReadAudioArchive},
    {chunkFxLoops, ReadFxLoops},
    {chunkVolumeScale, ReadVolumeScale},
    {chunkFxMasters, ReadFxMasters},
    {chunkAudioInputs, ReadPerTrack<ApplyAudioInput>},
    {chunkMidiInputs, ReadPerTrack<ApplyMidiInputs>},
    {chunkCtrlValues, ReadCtrlValues},
    {chunkMixAutomation, ReadPerTrack<ApplyMixAutomation>},
    {chunkAuxBuses, ReadAuxBuses},
    {chunkMidiFx, ReadMidiFxChunk},
    {chunkEnvelopes, ReadEnvelopes},
    {chunkVideo, ReadVideo},
    {chunkAnchors, ReadAnchors},
};

// A word 0, then the video track's clips (or the bytes kept without the video engine).
void WriteVideo(NativeWriter& w)
{
    ISeqVideoHost* host = ISeqVideoHost::Get();
    if (!host) {
        WriteKeptOr(w, chunkVideo, EmptyVideo());
        return;
    }
    std::vector<uint8_t> body = {0, 0};
    host->SaveVideoClips(w.song.GetAudDocument(), body);
    WriteFixedChunk(w, chunkVideo, body);
}

template <int32_t (*Value)(CTrack&)>
void WritePerTrack(NativeWriter& w, uint8_t id)
{
    CMemFile body;
    CDict<int, CTrack*>& tracks = w.song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        WriteDword(body, static_cast<uint32_t>(Value(*tracks.GetValueAt(i))));
    WriteFixedChunk(w, id, body.Data());
}

int32_t AudioInputOf(CTrack& t) { return t.GetAudioInput(); }
int32_t MidiInputsOf(CTrack& t) { return static_cast<int32_t>(t.GetMidiInputChannels()); }
int32_t MixAutomationOf(CTrack& t) { return t.GetMixAutomationFlag() ? 1 : 0; }

void WriteCtrlPairs(CMemFile& body, const CDict<int, int>& values)
{
    WriteDword(body, static_cast<uint32_t>(values.GetCount()));
    for (int k = 0; k < values.GetCount(); ++k) {
        // The engine keys its values by channel above the controller byte.
        int key = values.GetKeyAt(k);
        uint32_t channel = static_cast<uint32_t>(key >> 8) & 0xFFFF;
        uint32_t controller = static_cast<uint32_t>(key) & 0xFF;
        WriteDword(body, channel | controller << 16);
        WriteDword(body, static_cast<uint32_t>(values.GetValueAt(k)));
    }
}

void WriteCtrlValues(NativeWriter& w)
{
    CMemFile body;
    std::vector<uint8_t> kept;
    if (const CAudDocument* doc = w.song.GetAudDocument())
        WriteCtrlPairs(body, doc->GetCtrlValDict());
    else if (GetKeptBytes(w.song, KeptName(chunkCtrlValues), kept))
        WriteBytes(body, kept.data(), static_cast<uint32_t>(kept.size()));
    else
        WriteDword(body, 0);
    CDict<int, CTrack*>& tracks = w.song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CAudTrack* audio = tracks.GetValueAt(i)->GetAudTrack();
        if (!audio) {
            WriteDword(body, 0);
            continue;
        }
        WriteCtrlPairs(body, audio->GetCtrlValDict());
    }
    WriteFixedChunk(w, chunkCtrlValues, body.Data());
}

// Each audio event's envelopes in walk order (see ReadEnvelopes).
void WriteEnvelopes(NativeWriter& w)
{
    std::vector<uint8_t> body;
    ForEachAudioEvent(w.song, [&](CAudEvent* audio) {
        if (audio ? audio->SaveEnvelopes(body) : (body.resize(body.size() + 4), true))
            return true;
        w.status = sfsWriteError;
        return false;
    });
    if (w.Ok())
        WriteFixedChunk(w, chunkEnvelopes, body);
}

void WriteAuxBuses(NativeWriter& w)
{
    CMemFile body;
    CDict<int, CTrack*>& tracks = w.song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        bool audio = CTrack::IsAudioPort(track->GetPort());
        for (int bus = 0; bus < 16; ++bus)
            WriteDword(body, audio && track->GetUseAuxBus(bus) ? 1 : 0);
    }
    WriteFixedChunk(w, chunkAuxBuses, body.Data());
}

void WriteAnchors(NativeWriter& w)
{
    CMemFile body;
    ForEachAudioEvent(w.song, [&](CAudEvent* audio) {
        WriteDword(body, static_cast<uint32_t>(audio ? audio->GetAnchorPoint() : 0));
        return true;
    });
    WriteFixedChunk(w, chunkAnchors, body.Data());
}

} // namespace

const ChunkReader* AudioChunkReaders(int& count)
{
    count = static_cast<int>(std::size(kAudioReaders));
    return kAudioReaders;
}

void WriteAudioArchiveChunk(NativeWriter& w)
{
    auto archive = std::make_shared<CAudArchive>();
    ForEachAudioEvent(w.song, [&](CAudEvent* audio) {
        archive->AddToChunk(audio);
        return true;
    });
    if (!archive->IsEmpty()) {
        // The store writes its files without a sync: those the project names are made durable
        // before the project is kept anywhere (a save renames it into place after this).
        if (!archive->MakeFilesDurable())
            throw CFileException(CFileException::CauseFromErrno(errno), errno);
        w.audio = archive;
        WriteFixedChunk(w, chunkAudioArchive, archive->SaveChunk());
        return;
    }
    std::vector<uint8_t> kept;
    if (GetKeptBytes(w.song, KeptName(chunkAudioArchive), kept))
        WriteFixedChunk(w, chunkAudioArchive, kept);
}

// An effect chunk from the effect host's chains, or as it was kept without one.
void WriteFxChunk(NativeWriter& w, uint8_t id)
{
    const bool loops = id == chunkFxLoops;
    ISeqAudFxHost* host = ISeqAudFxHost::Get();
    if (!host) {
        WriteKeptOr(w, id, loops ? EmptyFxLoops() : EmptyFxMasters());
        return;
    }
    std::vector<uint8_t> body;
    const CAudDocument& doc = *w.song.GetAudDocument();
    if (!(loops ? host->WriteLoopsAndInserts(doc, body) : host->WriteMasters(doc, body))) {
        w.status = sfsOutOfMemory;
        return;
    }
    WriteFixedChunk(w, id, body);
}

void WriteTailChunks(NativeWriter& w)
{
    if (w.Ok())
        WriteFxChunk(w, chunkFxLoops);
    if (w.Ok())
        WriteFixedChunk(w, chunkVolumeScale, Dwords({1}));
    if (w.Ok())
        WriteStringTableChunks(w);
    if (w.Ok())
        WriteFxChunk(w, chunkFxMasters);
    if (w.Ok())
        WritePerTrack<AudioInputOf>(w, chunkAudioInputs);
    if (w.Ok())
        WritePerTrack<MidiInputsOf>(w, chunkMidiInputs);
    if (w.Ok())
        WritePerTrack<MixAutomationOf>(w, chunkMixAutomation);
    if (w.Ok())
        WriteCtrlValues(w);
    if (w.Ok())
        WriteAuxBuses(w);
    if (w.Ok())
        WriteCountInChunk(w);
    if (w.Ok())
        WriteEnvelopes(w);
    if (w.Ok())
        WriteVideo(w);
    if (w.Ok())
        WriteAnchors(w);
}

// ---- shared helpers ----

CTrack* FindOrCreateTrack(NativeReader& r, int number)
{
    // Track chunks carry the number in a word: a number beyond it could not be saved again.
    if (number < 0 || number > 0xFFFF) {
        r.status = sfsReadError;
        return nullptr;
    }
    CTrack* track = r.song.GetTrack(number);
    if (!track && !(track = CTrack::Create(&r.song, number)))
        r.status = sfsOutOfMemory;
    return track;
}

void WriteFixedChunk(NativeWriter& w, uint8_t id, const std::vector<uint8_t>& body)
{
    WriteByte(w.file, id);
    WriteDword(w.file, static_cast<uint32_t>(body.size()));
    WriteBytes(w.file, body.data(), static_cast<uint32_t>(body.size()));
}

std::string KeptName(uint8_t chunk, int track)
{
    std::string name(1, kKeptPrefix);
    name += "chunk " + std::to_string(chunk);
    if (track >= 0 || chunk == chunkMidiFx)
        name += " track " + std::to_string(track);
    return name;
}

bool IsKeptName(const char* name) { return name && name[0] == kKeptPrefix; }

bool KeepBytes(CSeq& song, const std::string& name, const std::vector<uint8_t>& bytes)
{
    DropKeptBytes(song, name);
    CSeqBag* bag = CSeqBag::Create();
    if (!bag)
        return false;
    bag->SetName(name.c_str());
    if (!bag->SetData(bytes.data(), static_cast<int>(bytes.size())) || !song.GetBags().Add(bag)) {
        CSeqBag::Destroy(bag);
        return false;
    }
    return true;
}

bool GetKeptBytes(CSeq& song, const std::string& name, std::vector<uint8_t>& bytes)
{
    CSeqBag* bag = nullptr;
    if (!song.GetBags().Find(name.c_str(), &bag) || !bag || bag->GetLength() <= 0)
        return false;
    bytes.assign(bag->GetData(), bag->GetData() + bag->GetLength());
    return true;
}

void DropKeptBytes(CSeq& song, const std::string& name) { song.GetBags().Remove(name.c_str(), true); }
