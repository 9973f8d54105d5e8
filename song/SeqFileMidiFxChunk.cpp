// The MIDI-effect insert chunk of the native project file: a MIDI track's chain of effects with
// their saved settings. The effects themselves live in the engine, reached through the song's MIDI
// host. An effect that cannot be made here (its plug-in is not installed, or it refuses) keeps its
// record with the song, so that saving writes it back where it stood.
#include "song/SeqFileChunks.h"

#include "song/ChunkScope.h"
#include "song/Seq.h"
#include "song/SeqFileIo.h"
#include "song/SeqServices.h"
#include "song/Track.h"

#include <cstdio>
#include <cstring>

namespace {

// A kept effect: how many made effects stood before it, its descriptor and its settings.
struct KeptFx {
    uint32_t position = 0;
    std::vector<uint8_t> descriptor;
    std::vector<uint8_t> state;
};

void WriteEffect(CMemFile& body, const uint8_t* descriptor, const std::vector<uint8_t>& state)
{
    WriteBytes(body, descriptor, kMidiFxDescriptorSize);
    // A size follows every effect, 0 for no settings, so that the reader never has to guess.
    WriteDword(body, static_cast<uint32_t>(state.size()));
    WriteBytes(body, state.data(), static_cast<uint32_t>(state.size()));
}

void AppendKept(std::vector<uint8_t>& kept, uint32_t position, const uint8_t* descriptor,
                const std::vector<uint8_t>& state)
{
    CMemFile f;
    WriteDword(f, position);
    WriteEffect(f, descriptor, state);
    kept.insert(kept.end(), f.Data().begin(), f.Data().end());
}

std::vector<KeptFx> ParseKept(const std::vector<uint8_t>& bytes)
{
    std::vector<KeptFx> out;
    size_t at = 0;
    auto dword = [&](size_t i) {
        return static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
               static_cast<uint32_t>(bytes[i + 2]) << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
    };
    while (bytes.size() - at >= 8u + kMidiFxDescriptorSize) {
        KeptFx fx;
        fx.position = dword(at);
        at += 4;
        fx.descriptor.assign(bytes.begin() + long(at), bytes.begin() + long(at + kMidiFxDescriptorSize));
        at += kMidiFxDescriptorSize;
        uint32_t size = dword(at);
        at += 4;
        if (size > bytes.size() - at)
            break;
        fx.state.assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
        at += size;
        out.push_back(std::move(fx));
    }
    return out;
}

void WarnNotMade(int track, const uint8_t* descriptor)
{
    // The descriptor holds the class's name after its 16-byte class id.
    const char* name = reinterpret_cast<const char*>(descriptor + 16);
    std::string shown(name, strnlen(name, kMidiFxDescriptorSize - 16 - 8));
    std::fprintf(stderr,
                 "hearthdesk: the MIDI effect \"%s\" of track %d cannot be made (is its plug-in "
                 "installed?); it is kept in the song unchanged\n",
                 shown.c_str(), track + 1);
}


} // namespace

void ReadMidiFxChunk(NativeReader& r, CChunkScope& scope)
{
    int32_t number = scope.ReadSDword();
    if (!scope.Ok())
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track || CTrack::IsAudioPort(track->GetPort()))
        return;
    ISeqMidiHost& host = CSeqServices::MidiHost();
    // Without a host that makes inserts (tools and tests without the engine), every effect is kept.
    CMidiFxInsert* insert = nullptr;
    r.song.GetMidiFxInsert(number, &insert, nullptr, true);
    uint32_t count = scope.ReadDword();
    std::vector<uint8_t> kept;
    int made = 0;
    for (uint32_t i = 0; i < count && scope.Ok() && r.status == sfsSuccess; ++i) {
        uint8_t descriptor[kMidiFxDescriptorSize];
        if (!scope.Read(descriptor, sizeof descriptor))
            break;
        bool inserted = insert && host.InsertMidiFx(insert, made, descriptor);
        uint32_t size = scope.ReadDword();
        if (!scope.Ok())
            break;
        if (!scope.Fits(size)) {
            r.status = sfsReadError;
            break;
        }
        std::vector<uint8_t> state(size);
        if (!scope.Read(state.data(), size))
            break;
        if (inserted) {
            if (size > 0 && !host.LoadMidiFxState(insert, made, state.data(), size))
                r.status = sfsReadError;
            ++made;
            continue;
        }
        if (insert)
            WarnNotMade(number, descriptor);
        AppendKept(kept, static_cast<uint32_t>(made), descriptor, state);
    }
    std::string name = KeptName(chunkMidiFx, number);
    DropKeptBytes(r.song, name);
    if (!kept.empty() && !KeepBytes(r.song, name, kept))
        r.status = sfsOutOfMemory;
}

void WriteMidiFxChunk(NativeWriter& w, CTrack& track)
{
    if (CTrack::IsAudioPort(track.GetPort()))
        return;
    ISeqMidiHost& host = CSeqServices::MidiHost();
    CMidiFxInsert* insert = nullptr;
    w.song.GetMidiFxInsert(track.GetNumber(), &insert, nullptr, false);
    int live = insert ? host.GetMidiFxCount(insert) : 0;
    std::vector<uint8_t> keptBytes;
    std::vector<KeptFx> kept;
    if (GetKeptBytes(w.song, KeptName(chunkMidiFx, track.GetNumber()), keptBytes))
        kept = ParseKept(keptBytes);
    if (live <= 0 && kept.empty())
        return;

    CMemFile body;
    WriteDword(body, static_cast<uint32_t>(track.GetNumber()));
    WriteDword(body, static_cast<uint32_t>(live + static_cast<int>(kept.size())));
    size_t k = 0;
    for (int i = 0; i <= live; ++i) {
        // A kept effect goes back after as many made effects as stood before it when it was read.
        while (k < kept.size() && (kept[k].position <= static_cast<uint32_t>(i) || i == live)) {
            WriteEffect(body, kept[k].descriptor.data(), kept[k].state);
            ++k;
        }
        if (i == live)
            break;
        uint8_t descriptor[kMidiFxDescriptorSize];
        std::vector<uint8_t> state;
        // An effect whose settings cannot be had would be lost by this save: the save fails instead.
        if (!host.GetMidiFxDescriptor(insert, i, descriptor) || !host.SaveMidiFxState(insert, i, state)) {
            w.status = sfsWriteError;
            return;
        }
        WriteEffect(body, descriptor, state);
    }
    WriteFixedChunk(w, chunkMidiFx, body.Data());
}
