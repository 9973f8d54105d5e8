/*
 * Imports a wave file into the song at a given time, with its insertions as one undo step, and
 * describes a wave file in text. An import makes the target track if needed, reads the audio into
 * one or two events, inserts each through an undo action gathered in a composite, and pushes the
 * composite on the document's history. A second channel goes to the next track. Names, ports, pan
 * and volume are set after the push, are not part of the composite, and apply to tracks that were
 * missing or had no clip.
 */
#include "editing/ImportWaveFile.h"

#include "editing/LiveSends.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudWaveFile.h"
#include "editing/EnsureTrack.h"
#include "editing/InsertEvent.h"
#include "editing/SongDocument.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

constexpr int kInsertEventName = 16541;
bool g_stereoSplit = true;

struct AudDeleter {
    void operator()(CAudEvent* e) const { CAudEvent::Destroy(e); }
};
using AudPtr = std::unique_ptr<CAudEvent, AudDeleter>;

// The track with a clip, made when missing; created tells whether anything was made.
CTrack* EnsureTrackWithStream(CSeq* song, int number, bool& created)
{
    // Must be looked at before the call, which may make the track and its clip. An existing track
    // without clips counts as created too.
    CTrack* track = song->GetTrack(number);
    created = !track || track->GetStreams().IsEmpty();
    return EnsureTrackWithStream(song, number);
}

// A made track's first clip takes the event; an existing track gets a new clip of its own.
CStream* ClipFor(CTrack* track, bool created)
{
    return created ? track->GetStreams().GetAt(0) : CStream::Create(track, 1, true);
}

constexpr int kMono = 16800, kStereo = 16801;

// The top byte is widened to unsigned first; shifted as an int, a value of 128 or more would reach
// the sign bit.
uint32_t Le32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24; }

// The format tag of a RIFF wave's "fmt " chunk (the sub-format's for an extensible one), -1 when
// there is none. Chunk sizes are followed only within the file.
int ReadFormatTag(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
        return -1;
    in.seekg(0, std::ios::end);
    const int64_t end = in.tellg();
    int64_t at = 12;
    while (at + 8 <= end) {
        unsigned char chunk[8];
        in.seekg(at);
        if (!in.read(reinterpret_cast<char*>(chunk), 8))
            return -1;
        const int64_t size = Le32(chunk + 4);
        if (!std::memcmp(chunk, "fmt ", 4)) {
            unsigned char fmt[26] = {};
            in.read(reinterpret_cast<char*>(fmt), std::min<int64_t>(size, sizeof fmt));
            if (in.gcount() < 2)
                return -1;
            const int tag = fmt[0] | fmt[1] << 8;
            // Tag 0xFFFE has the real format in the first two bytes of the sub-format, at offset
            // 24. Bit 16 marks that case for FormatTagName: sub-format 1 becomes 0x10001, named
            // "Extensible PCM".
            return tag == 0xFFFE && size >= 26 && in.gcount() >= 26 ? (fmt[24] | fmt[25] << 8) | 0x10000 : tag;
        }
        // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// An unknown tag gives an empty name, and so does -1, whose low 16 bits match no case.
std::string FormatTagName(int tag)
{
    const bool extensible = tag & 0x10000;
    const char* name = nullptr;
    switch (tag & 0xFFFF) {
    case 1: name = "PCM"; break;
    case 3: name = "IEEE Float"; break;
    case 6: name = "A-Law"; break;
    case 7: name = "u-Law"; break;
    default: return std::string();
    }
    return extensible ? std::string("Extensible ") + name : name;
}

} // namespace

bool GetStereoSplit() { return g_stereoSplit; }
void SetStereoSplit(bool split) { g_stereoSplit = split; }

EWaveImport ReadWaveFileForImport(CSeq* song, CAudEvent* left, CAudEvent* right, const std::string& path)
{
    if (!song || !left || path.empty())
        return waveNothing;
    if (!g_stereoSplit)
        right = nullptr;
    if (!left->ImportRiffWave(song->GetAudDocument(), path.c_str(), right))
        return AudGetLastError() == AUD_ERR_CANCELLED ? waveCancelled : waveImportFailed;
    // With no slash, npos + 1 is 0 and the whole path is the title. Just the last extension goes:
    // "a/loop.v2.wav" gives "loop.v2".
    std::string title = path.substr(path.find_last_of('/') + 1);
    const size_t dot = title.find_last_of('.');
    const std::string name = dot == std::string::npos ? title : title.substr(0, dot);
    if (right && right->GetDuration() > 0) {
        left->SetDescription(name + "1");
        right->SetDescription(name + "2");
    } else {
        left->SetDescription(name);
    }
    return waveImported;
}

EWaveImport ImportWaveFile(ISongDocument* doc, int number, int32_t time, const std::string& path, int firstAudioPort,
                           bool transportRunning)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song)
        return waveNothing;
    // Read before the tracks are made. A missing track counts as port 0, which passes the >= 0
    // tests below, so a new track gets the first audio port; an existing empty track with a
    // negative port keeps it.
    const int portLeft = song->GetTrack(number) ? song->GetTrack(number)->GetPort() : 0;
    const int portRight = song->GetTrack(number + 1) ? song->GetTrack(number + 1)->GetPort() : 0;
    bool createdLeft = false, createdRight = false;
    CTrack* left = EnsureTrackWithStream(song, number, createdLeft);
    if (!left)
        return waveNothing;
    AudPtr audioLeft(CAudEvent::Create()), audioRight(CAudEvent::Create());
    if (!audioLeft || !audioRight)
        return waveOutOfMemory;
    const EWaveImport read = ReadWaveFileForImport(song, audioLeft.get(), audioRight.get(), path);
    if (read != waveImported)
        return read;
    if (audioLeft->GetDuration() <= 0)
        return waveNothing;
    const bool stereo = audioRight->GetDuration() > 0;
    const std::string nameLeft = audioLeft->GetDescription(), nameRight = audioRight->GetDescription();

    CStream* clipLeft = ClipFor(left, createdLeft);
    if (!clipLeft)
        return waveOutOfMemory;
    auto composite = std::make_unique<CUndoComposite>(kInsertEventName);
    // Hands the audio over to the event, leaving the pointer null, then adds an insertion at the
    // clip's index for that time to the composite.
    auto insert = [&](CStream* clip, AudPtr& audio) {
        CEvent e;
        e.InitAudio(audio.release());
        e.SetTime(time);
        CInsertEvent* action = CInsertEvent::Create(clip, clip->FindTime(time), e, nullptr);
        return action && composite->Add(action);
    };
    if (!insert(clipLeft, audioLeft))
        return waveOutOfMemory;
    if (stereo) {
        CTrack* right = EnsureTrackWithStream(song, number + 1, createdRight);
        CStream* clipRight = right ? ClipFor(right, createdRight) : nullptr;
        if (!clipRight || !insert(clipRight, audioRight)) {
            // Takes the left channel's insertion back, so that a stereo file is not left half
            // imported.
            composite->Rollback();
            return waveOutOfMemory;
        }
    }
    if (!doc->GetUndoHistory().Push(composite.get())) {
        composite->Rollback();
        return waveOutOfMemory;
    }
    // The history has the composite once Push succeeds; keeping it here too would destroy it
    // twice.
    composite.release();
    // A track made for the file is named after it, as its clip is; a name already there stays.
    auto name = [](CTrack* track, const std::string& text) {
        if (track && !*track->GetName())
            track->SetName(text.c_str());
    };
    if (createdLeft)
        name(left, nameLeft);
    if (stereo && createdRight)
        name(song->GetTrack(number + 1), nameRight);
    // A left track that already had clips keeps its mix. Two made tracks are panned to opposite
    // ends (0 and 127); otherwise the left one is centred at 64, also for a stereo file whose
    // second track already had clips.
    if (createdLeft) {
        if (portLeft >= 0)
            left->SetPort(firstAudioPort);
        if (stereo && createdRight) {
            CTrack* right = song->GetTrack(number + 1);
            if (portRight >= 0)
                right->SetPort(firstAudioPort);
            SetTrackPan(LiveSendsOf(left), *left, 0);
            SetTrackVolume(LiveSendsOf(left), *left, 127);
            SetTrackPan(LiveSendsOf(right), *right, 127);
            SetTrackVolume(LiveSendsOf(right), *right, 127);
        } else {
            SetTrackPan(LiveSendsOf(left), *left, 64);
            SetTrackVolume(LiveSendsOf(left), *left, 127);
        }
    }
    // Changes to the audio clock from the internal one alone, and not while the transport runs;
    // another clock source is kept.
    if (!transportRunning && song->GetClock() == CSeq::Internal)
        song->SetClock(CSeq::AudioClock);
    return waveImported;
}

SWaveFileDetails DescribeWaveFile(const std::string& path)
{
    SWaveFileDetails details;
    CAudWaveReader reader;
    if (!reader.Open(path))
        return details;
    const SAudWaveInfo& info = reader.GetInfo();
    char text[160];
    // The sign of the format is dropped, so -32 and 32 both print as "32 Bits".
    std::snprintf(text, sizeof text, "%ld Hz, %d Bits, %s", static_cast<long>(info.rate),
                  info.format < 0 ? -info.format : info.format,
                  GetResString(GetResourceModule(), info.channels == 1 ? kMono : kStereo));
    details.format = text;
    details.tag = FormatTagName(ReadFormatTag(path));
    // In 64 bits: frames x 100 overflows 32 bits after six hours at 48 kHz.
    const int64_t rate = info.rate < 2 ? 1 : info.rate;
    // 66150 frames at 44100 Hz give 150 hundredths, printed as 1.50 seconds. The rate is at least
    // 1 here, so there is no division by zero.
    const int64_t hundredths = info.frames * 100 / rate;
    std::snprintf(text, sizeof text, "%lld Samples (%lld.%02lld Seconds)", static_cast<long long>(info.frames),
                  static_cast<long long>(hundredths / 100), static_cast<long long>(hundredths % 100));
    details.length = text;
    return details;
}
