// Helpers of the song-file tests: songs that free themselves, hand-made native files, and the
// chunk ids of a saved file.
#pragma once

#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SeqServices.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"
#include "support/StandInEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct SongDeleter {
    void operator()(CSeq* s) const { CSeq::Destroy(s); }
};
using SongPtr = std::unique_ptr<CSeq, SongDeleter>;

inline SongPtr NewSong()
{
    CSysxBankHost::InstallIfNone();
    return SongPtr(CSeq::Create());
}

// The engine's number of audio outputs as the songs made in the scope see it.
struct AudioOutputs : ISeqTransport {
    explicit AudioOutputs(int n) : count(n) {}
    AudioOutputs(const AudioOutputs&) = delete;
    AudioOutputs& operator=(const AudioOutputs&) = delete;
    int GetAudioOutputCount() const override { return count; }
    int count;
    StandInEngine engine{*this};
};

// Little-endian bytes of a hand-made chunk body.
class Bytes {
public:
    Bytes() = default;
    Bytes(std::initializer_list<uint8_t> b) : m_v(b) {}
    Bytes& u8(int v) { m_v.push_back(uint8_t(v)); return *this; }
    Bytes& u16(int v) { u8(v); return u8(v >> 8); }
    Bytes& u32(int64_t v) { u16(int(v)); return u16(int(v >> 16)); }
    Bytes& str(const std::string& s) { u8(int(s.size())); return raw(s); }
    Bytes& raw(const std::string& s) { m_v.insert(m_v.end(), s.begin(), s.end()); return *this; }
    Bytes& raw(const std::vector<uint8_t>& b) { m_v.insert(m_v.end(), b.begin(), b.end()); return *this; }
    Bytes& zeros(int n) { m_v.insert(m_v.end(), size_t(n), 0); return *this; }
    const std::vector<uint8_t>& v() const { return m_v; }
    size_t size() const { return m_v.size(); }

private:
    std::vector<uint8_t> m_v;
};

struct Chunk {
    int id;
    Bytes body;
    int64_t declared = -1; // the length field when it lies about the body
};

inline std::vector<uint8_t> NativeFile(int version, const std::vector<Chunk>& chunks, bool endTag = true)
{
    Bytes f;
    f.raw("TUNEMILL").u8(0x1A).u16(version);
    for (const Chunk& c : chunks)
        f.u8(c.id).u32(c.declared >= 0 ? c.declared : int64_t(c.body.size())).raw(c.body.v());
    if (endTag)
        f.u8(0xFF);
    return f.v();
}

inline int LoadBytes(CSeq* song, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes);
    return LoadSong(song, file, nullptr);
}

inline std::vector<uint8_t> SaveBytes(CSeq* song, int kind, int* status = nullptr)
{
    song->SetFileKind(kind);
    CMemFile file;
    int s = SaveSong(song, file);
    if (status)
        *status = s;
    return file.Data();
}

// The chunk ids of a native file, in order, the end tag included.
inline std::vector<int> ChunkIds(const std::vector<uint8_t>& file)
{
    std::vector<int> ids;
    size_t at = 11;
    while (at < file.size()) {
        int id = file[at];
        ids.push_back(id);
        if (id == 0xFF || at + 5 > file.size())
            break;
        uint32_t len = file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16 | uint32_t(file[at + 4]) << 24;
        at += 5 + len;
    }
    return ids;
}

// The body of the first chunk of an id, empty when there is none.
inline std::vector<uint8_t> ChunkBody(const std::vector<uint8_t>& file, int wanted, int nth = 0)
{
    size_t at = 11;
    while (at + 5 <= file.size() && file[at] != 0xFF) {
        uint32_t len = file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16 | uint32_t(file[at + 4]) << 24;
        if (file[at] == wanted && nth-- == 0)
            return std::vector<uint8_t>(file.begin() + long(at) + 5, file.begin() + long(at + 5 + len));
        at += 5 + len;
    }
    return {};
}
