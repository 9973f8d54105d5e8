/*
 * Keeps a 16-byte record of editing time and saves inside the song, so that the figures travel
 * with its file. UpdateFileStats adds the time since the document's last clock tick to the stored
 * record and moves the tick; a save calls it before writing, so the file holds the new figures.
 * FileStatsText only reads the record and adds live counts from the tracks and the audio settings.
 */
#include "document/FileStats.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "audio/AudDocument.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/Track.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

std::function<int64_t()>& Clock()
{
    static std::function<int64_t()> clock;
    return clock;
}

int64_t NowMs()
{
    if (Clock())
        return Clock()();
    using namespace std::chrono;
    // A steady clock never goes back, so setting the system time does not change the editing time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t Get32(const uint8_t* p)
{
    // The bytes are widened before shifting, because a byte of 0x80 or more shifted by 24 as an
    // int would reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void Encode(const SFileStats& stats, uint8_t (&data)[16])
{
    Put32(data, stats.size);
    Put32(data + 4, stats.created);
    Put32(data + 8, stats.editSeconds);
    Put32(data + 12, stats.revision);
}

} // namespace

bool ReadFileStats(const CSeq& song, SFileStats& stats)
{
    // Data longer than 16 bytes is accepted and its tail ignored; on false, stats keeps the
    // caller's values.
    CSeqBag* bag = nullptr;
    if (!song.GetBags().Find(kFileStatsName, &bag) || !bag || bag->GetLength() < 16 || !bag->GetData())
        return false;
    const uint8_t* d = bag->GetData();
    stats.size = Get32(d);
    stats.created = Get32(d + 4);
    stats.editSeconds = Get32(d + 8);
    stats.revision = Get32(d + 12);
    return true;
}

void UpdateFileStats(CTunemillDoc& doc, bool countSave)
{
    CSeq* song = doc.GetSong();
    if (!song)
        return;
    const int64_t now = NowMs();
    CSeqBag* bag = nullptr;
    SFileStats stats;
    if (song->GetBags().Find(kFileStatsName, &bag) && bag && bag->GetData() && bag->GetLength() >= 16) {
        ReadFileStats(*song, stats);
        // The clock is this document's: another document's opens and saves do not restart it.
        const int64_t last = doc.GetEditClockTick();
        // A negative tick gives no earlier time to count from, and a clock that went back adds
        // nothing. Going from 10000 to 72500 ms adds 62 seconds.
        if (last >= 0 && now > last)
            stats.editSeconds += static_cast<uint32_t>((now - last) / 1000);
        // The modified flag must still be set here, so a save clears it only afterwards.
        if (countSave && doc.IsModified())
            ++stats.revision;
        uint8_t data[16];
        Encode(stats, data);
        bag->Free();
        bag->SetData(data, 16);
    } else if (!bag) {
        // Reached only with no item at all; one whose data is too short is left as it is. The new
        // record starts at revision 1 even for a save.
        stats.created = static_cast<uint32_t>(std::time(nullptr));
        uint8_t data[16];
        Encode(stats, data);
        CSeqBag* item = CSeqBag::Create();
        if (item) {
            item->SetName(kFileStatsName);
            item->SetData(data, 16);
            // An item the list refuses still belongs to this function.
            if (!song->GetBags().Add(item))
                CSeqBag::Destroy(item);
        }
    }
    doc.SetEditClockTick(now);
}

std::string FileStatsText(CTunemillDoc& doc, bool* noData)
{
    if (noData)
        *noData = false;
    CSeq* song = doc.GetSong();
    CSeqBag* bag = nullptr;
    if (!song || !song->GetBags().Find(kFileStatsName, &bag) || !bag)
        return std::string();
    SFileStats stats;
    if (!ReadFileStats(*song, stats)) {
        if (noData)
            *noData = true;
        return std::string();
    }
    std::time_t created = stats.created;
    std::tm local{};
    char when[64] = "";
    if (localtime_r(&created, &local))
        asctime_r(&local, when);
    unsigned long events = 0;
    const auto& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (track)
            events += static_cast<unsigned long>(track->GetEventCount());
    }
    CAudDocument* audio = song->GetAudDocument();
    const unsigned long rate = audio ? static_cast<unsigned long>(audio->GetSampleRate()) : 0;
    const int bits = audio ? audio->GetBitDepth() : 0;
    const char* format = GetResString(GetResourceModule(), 16669);
    char text[512];
    // The argument order and types must match the resource's format text. 3725 seconds are passed
    // as 1, 2 and 5.
    std::snprintf(text, sizeof text, format, when, int(stats.editSeconds / 3600),
                  int(stats.editSeconds / 60 % 60), int(stats.editSeconds % 60),
                  static_cast<unsigned long>(stats.revision), events, rate, bits);
    return text;
}

void SetFileStatsClock(std::function<int64_t()> clock)
{
    Clock() = std::move(clock);
}
