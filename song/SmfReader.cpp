// Standard MIDI File and RIFF MIDI reader. The whole file is read into memory first; every length
// from the file is checked against what is left, so broken files end with a status, not a crash.
#include "song/SmfReader.h"

#include "platform/sys/File.h"
#include "song/FileText.h"
#include "song/MeterKeyMap.h"
#include "song/PatchMessages.h"
#include "song/Seq.h"
#include "song/SmfByteReader.h"
#include "song/SmfText.h"
#include "song/SmfWriter.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Reads from the file's position to its end; false with a status when that fails.
bool ReadRest(CFile& file, std::vector<uint8_t>& out, int& status)
{
    try {
        int64_t pos = file.GetPosition();
        int64_t len = file.GetLength();
        if (pos < 0 || len < pos) {
            status = sfsReadError;
            return false;
        }
        out.resize(static_cast<size_t>(len - pos));
        size_t done = 0;
        while (done < out.size()) {
            size_t want = std::min<size_t>(out.size() - done, 1u << 30);
            uint32_t got = file.Read(out.data() + done, static_cast<uint32_t>(want));
            if (got == 0)
                break;
            done += got;
        }
        out.resize(done);
        return true;
    } catch (const CFileException&) {
        status = sfsReadError;
    } catch (const std::bad_alloc&) {
        status = sfsOutOfMemory;
    }
    return false;
}

std::string TextOf(const uint8_t* data, uint32_t len)
{
    return FileTextToUtf8(std::string_view(reinterpret_cast<const char*>(data), len));
}


// How many '@'s open a text that starts the information text: a leading run of them is the mark
// that shows the information when the song opens, as the writers keep it, not text. All of the
// run is: the MIDI file writer drops one more, so a text left beginning with one would lose a
// character on every save.
size_t ShowMarkLength(const std::string& info, std::string_view text)
{
    return info.empty() ? std::min(text.find_first_not_of('@'), text.size()) : 0;
}

} // namespace

// ---- pending note-ons ----

void CSmfReader::CNoteOnTable::Clear()
{
    std::fill(std::begin(m_head), std::end(m_head), -1);
    std::fill(std::begin(m_tail), std::end(m_tail), -1);
    m_pool.clear();
    m_free = -1;
    m_count = 0;
}

void CSmfReader::CNoteOnTable::AddNoteOn(int channel, int key, CStream* clip, int index, int32_t time)
{
    int n;
    if (m_free >= 0) {
        n = m_free;
        m_free = m_pool[n].next;
    } else {
        n = static_cast<int>(m_pool.size());
        m_pool.push_back({});
    }
    m_pool[n] = {clip, index, time, -1};
    int slot = (channel & 15) * 128 + (key & 127);
    if (m_tail[slot] >= 0)
        m_pool[m_tail[slot]].next = n;
    else
        m_head[slot] = n;
    m_tail[slot] = n;
    ++m_count;
}

bool CSmfReader::CNoteOnTable::TakeOldest(int channel, int key, CStream*& clip, int& index, int32_t& time)
{
    int slot = (channel & 15) * 128 + (key & 127);
    int n = m_head[slot];
    if (n < 0)
        return false;
    clip = m_pool[n].clip;
    index = m_pool[n].index;
    time = m_pool[n].time;
    m_head[slot] = m_pool[n].next;
    if (m_head[slot] < 0)
        m_tail[slot] = -1;
    m_pool[n].next = m_free;
    m_free = n;
    --m_count;
    return true;
}

void CSmfReader::CNoteOnTable::ShiftIndexes(CStream* clip, int from, int delta)
{
    for (int slot = 0; slot < 16 * 128; ++slot)
        for (int n = m_head[slot]; n >= 0; n = m_pool[n].next)
            if (m_pool[n].clip == clip && m_pool[n].index >= from)
                m_pool[n].index += delta;
}

// ---- the reader ----

CSmfReader::CSmfReader(CSeq* song, int& status) : m_song(song), m_status(status), m_options(SmfOptions::Get())
{
    m_notes.Clear();
}

int32_t CSmfReader::ScaleSmfTime(int64_t fileTicks) const
{
    int64_t t = fileTicks;
    if (m_division != m_timebase)
        t = t * m_timebase / m_division;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, CEvent::MaxTime));
}

CTrack* CSmfReader::FindSmfTrack(int number)
{
    CTrack* track = m_song->GetTrack(number);
    if (!track)
        track = CTrack::Create(m_song, number);
    return track;
}

CStream* CSmfReader::FindSmfClip(int number)
{
    CTrack* track = FindSmfTrack(number);
    if (!track)
        return nullptr;
    if (track->GetStreams().GetCount() > 0)
        return track->GetStreams().GetAt(0);
    CStream* clip = CStream::Create(track, 256, true);
    if (!clip)
        return nullptr;
    try {
        m_heldClips.push_back(clip);
    } catch (const std::bad_alloc&) {
        return clip; // it only stays unheld
    }
    clip->HoldCapacity(true);
    return clip;
}

CStream* CSmfReader::ClipForChannel(int channel)
{
    if (m_format == 0) {
        m_chunk.channelsUsed |= static_cast<uint16_t>(1u << channel);
        return FindSmfClip(channel);
    }
    m_chunk.usedChunkTrack = true;
    return FindSmfClip(m_chunk.trackNumber);
}

void CSmfReader::EndSetup(int32_t eventTime)
{
    m_chunk.setup = false;
    m_chunk.earliest = std::min(m_chunk.earliest, eventTime);
}

int CSmfReader::InsertIndexFor(CStream* clip, int32_t time) const
{
    int count = clip->GetEventCount();
    int32_t last = 0;
    if (count == 0 || (clip->GetEventPtr(count - 1, &last) && last <= time))
        return count;
    return clip->FindTimeAfter(time);
}

void CSmfReader::AfterInsert(CStream* clip, int index, int countBefore)
{
    // Only chunks that fill the same clip (format 0 with several chunks) insert before later
    // events: their patches are composed again in the clip's order once the file is read.
    if (index < countBefore && std::find(m_unordered.begin(), m_unordered.end(), clip) == m_unordered.end())
        m_unordered.push_back(clip);
    int delta = clip->GetEventCount() - countBefore;
    if (delta == 0 || index >= countBefore)
        return;
    m_notes.ShiftIndexes(clip, index, delta);
    if (m_chunk.lastLyricClip == clip && m_chunk.lastLyricIndex >= index)
        m_chunk.lastLyricIndex += delta;
}

bool CSmfReader::AddToClip(CStream* clip, const CEvent& event, int* index)
{
    int at = InsertIndexFor(clip, event.GetTime());
    int before = clip->GetEventCount();
    bool ok = at == before ? clip->AppendEvent(event) : clip->InsertEvents(at, event, 1);
    if (!ok) {
        m_status = sfsOutOfMemory;
        return false;
    }
    AfterInsert(clip, at, before);
    if (index)
        *index = at;
    return true;
}

void CSmfReader::AddInformation(std::string_view piece, bool fromOem)
{
    std::string text = SmfText::NormalizeLineBreaks(piece);
    if (fromOem)
        text = OemToUtf8(text);
    std::string info = m_song->GetText(CSeq::Information);
    const size_t marks = ShowMarkLength(info, text);
    if (marks != 0) {
        text.erase(0, marks);
        m_song->SetShowInfo(true);
    }
    // Every piece after the first begins a new line.
    if (!info.empty())
        info += "\r\n";
    info += text;
    if (!m_song->SetText(CSeq::Information, info.c_str()))
        m_status = sfsOutOfMemory;
}

void CSmfReader::AppendSongText(int which, std::string_view text)
{
    std::string s = m_song->GetText(static_cast<CSeq::EText>(which));
    s += text;
    if (!m_song->SetText(static_cast<CSeq::EText>(which), s.c_str()))
        m_status = sfsOutOfMemory;
}

void CSmfReader::ReadFile(const uint8_t* data, size_t size, size_t base, bool inRiff)
{
    m_base = base;
    m_inRiff = inRiff;
    try {
        ReadFileBody(data, size);
    } catch (const std::bad_alloc&) {
        m_status = sfsOutOfMemory;
    }
    for (CStream* clip : m_unordered)
        if (!RecomposeParameters(*clip) || !RecomposePatches(*clip))
            m_status = sfsOutOfMemory;
    m_unordered.clear();
    for (CStream* clip : m_heldClips)
        clip->HoldCapacity(false);
    m_heldClips.clear();
    m_notes.Clear();
    // The one chunk of format 0 holds no track of its own: a track made for events that all went
    // elsewhere (early texts into the information) would not come back from the saved file.
    if (m_format == 0 && m_status == sfsSuccess)
        RemoveEmptyTracks();
    // SMPTE markers were placed under the offset read so far; a later offset event may have moved
    // them before the start.
    if (CMarkerList* markers = m_song->GetMarkers())
        markers->MoveToSongStart();
}

void CSmfReader::RemoveEmptyTracks()
{
    CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int i = tracks.GetCount(); i-- > 0;) {
        CTrack* track = tracks.GetValueAt(i);
        if (track->GetEventCount() == 0 && track->GetChannel() == -1 && track->GetPatch() == -1 &&
            track->GetBank() == -1 && track->GetVolume() == -1 && track->GetPan() == -1 && !*track->GetName())
            CTrack::Destroy(track);
    }
}

void CSmfReader::DescribeFault(const CSmfByteReader& in)
{
    const std::string at = " at byte " + std::to_string(m_base + in.GetFaultPosition());
    switch (in.GetFault()) {
    case CSmfByteReader::faultEnd:
        m_detail = (m_inRiff ? "unexpected end of the \"data\" chunk" : "unexpected end of the file") + at;
        break;
    case CSmfByteReader::faultVarLen:
        m_detail = "a number longer than four bytes" + at;
        break;
    default:
        break;
    }
}

void CSmfReader::ReadFileBody(const uint8_t* data, size_t size)
{
    m_titleRead = false;
    m_subtitleRead = false;
    CSmfByteReader in(data, size, m_status);
    ReadChunks(in);
    if (m_status == sfsReadError && m_detail.empty())
        DescribeFault(in);
}

void CSmfReader::ReadChunks(CSmfByteReader& in)
{
    uint32_t length = 0;
    int kind = in.ReadSmfChunkHeader(nullptr, length);
    if (kind != CSmfByteReader::chunkHeader || length < 6) {
        // A file that starts with a 128-byte header of its own.
        m_status = sfsSuccess;
        if (!in.Seek(128) || in.ReadSmfChunkHeader(nullptr, length) != CSmfByteReader::chunkHeader ||
            length < 6) {
            m_status = sfsBadFormat;
            m_detail = "no \"MThd\" header";
            return;
        }
    }
    int format = in.ReadBE16();
    int trackCount = in.ReadBE16();
    int division = in.ReadBE16();
    if (m_status != sfsSuccess)
        return;
    if (!in.Skip(length - 6))
        return;
    if (format == 0)
        m_song->SetFileKind(CSeq::Smf0);
    else if (format == 1 || format == 2)
        m_song->SetFileKind(CSeq::Smf1);
    else {
        m_status = sfsBadFormat;
        m_detail = "unknown MIDI file format " + std::to_string(format);
        return;
    }
    m_format = format;
    m_timebase = ValidTimebase(division);
    // A division of 0 would divide every time by zero: read such a file unscaled.
    m_division = division > 0 ? division : m_timebase;
    m_song->SetTimebase(m_timebase);
    // A MIDI file plays at 120 BPM until its first tempo event, whatever a new song would have.
    m_song->GetTempoMap()->ResetTo(TempoEntry{0, 12000, 0});

    int chunkIndex = -1;
    int read = 0;
    while (read < trackCount && m_status == sfsSuccess) {
        // Fewer track chunks than the header declares: the file ends early.
        if (in.AtEnd() && !in.Need(8))
            break;
        kind = in.ReadSmfChunkHeader(nullptr, length);
        if (m_status != sfsSuccess)
            break;
        if (kind != CSmfByteReader::chunkTrack) {
            in.Skip(length);
            continue;
        }
        if (!ReadTrackChunk(in, chunkIndex, length)) {
            m_status = sfsReadError;
            break;
        }
        ++read;
        if (chunkIndex == -1) {
            // The first chunk's own channel events keep track 0 to themselves.
            CTrack* zero = m_song->GetTrack(0);
            chunkIndex = zero && zero->GetEventCount() > 0 ? 1 : 0;
        } else {
            ++chunkIndex;
        }
    }
    if (m_status == sfsSuccess && !InsertLaterTempos())
        m_status = sfsOutOfMemory;
}

bool CSmfReader::InsertLaterTempos()
{
    if (m_firstChunkTempo || m_laterTempos.empty())
        return true;
    // Locked markers of the first chunk were placed under the tempo read so far: they keep the
    // ticks the file gave them.
    CMarkerList* markers = m_song->GetMarkers();
    std::vector<std::pair<int, int32_t>> locked;
    for (int i = 0; markers && i < markers->GetCount(); ++i)
        if (markers->GetEntry(i).IsLocked())
            locked.emplace_back(i, markers->GetTime(markers->GetEntry(i)));
    // At a tick where two chunks set a tempo the earlier chunk's stands, as the first chunk's
    // would; within one chunk the last event at a tick wins, as in the first.
    CTempoMap* map = m_song->GetTempoMap();
    std::vector<int> earlierTicks, chunkTicks;
    int chunk = INT_MIN;
    for (const LaterTempo& t : m_laterTempos) {
        if (t.chunk != chunk) {
            earlierTicks.insert(earlierTicks.end(), chunkTicks.begin(), chunkTicks.end());
            std::sort(earlierTicks.begin(), earlierTicks.end());
            chunkTicks.clear();
            chunk = t.chunk;
        }
        if (std::binary_search(earlierTicks.begin(), earlierTicks.end(), t.entry.tick))
            continue;
        if (!map->InsertEntry(t.entry))
            return false;
        chunkTicks.push_back(t.entry.tick);
    }
    for (const auto& [index, tick] : locked) {
        CMarker marker = markers->GetEntry(index);
        markers->SetTime(marker, tick);
        markers->SetEntry(index, marker, false);
    }
    if (markers)
        markers->Sort();
    return true;
}

bool CSmfReader::AtTrackEnd(const CSmfByteReader& in) const
{
    if (in.AtEnd())
        return true;
    if (in.GetRemaining() < 8)
        return false;
    const uint8_t* p = in.GetCursor();
    if (std::memcmp(p, "MTrk", 4) != 0)
        return false;
    uint32_t len = static_cast<uint32_t>(p[4]) << 24 | static_cast<uint32_t>(p[5]) << 16 |
                   static_cast<uint32_t>(p[6]) << 8 | p[7];
    return len <= in.GetRemaining() - 8;
}

bool CSmfReader::ReadTrackChunk(CSmfByteReader& in, int chunkIndex, uint32_t length)
{
    m_chunk = ChunkState();
    m_chunk.index = chunkIndex;
    m_chunk.trackNumber = std::max(chunkIndex, 0);
    m_chunk.resetSeen = m_options.forceGmSystem != 0;
    m_rpn.Reset();
    const size_t start = in.GetPosition();
    bool ended = false;
    while (m_status == sfsSuccess && !ended) {
        if (in.GetPosition() - start >= length && AtTrackEnd(in))
            break;
        uint32_t delta = in.ReadVarLen();
        if (m_status != sfsSuccess)
            break;
        m_chunk.fileTime += delta;
        if (!m_options.generalMidiSmfs && m_chunk.fileTime > 0)
            m_chunk.setup = false;
        uint8_t b = in.ReadSmfByte();
        if (m_status != sfsSuccess)
            break;
        if (b == 0xFF) {
            if (!StoreSysx())
                break;
            int r = ReadMeta(in);
            if (r == 0)
                break;
            ended = r == 2;
        } else if (b == 0xF0) {
            ReadSysx(in);
        } else if (b == 0xF7) {
            // An escape or continuation packet: not reassembled, only stepped over.
            if (!StoreSysx())
                break;
            uint32_t len = in.ReadVarLen();
            if (m_status == sfsSuccess)
                in.Skip(len);
        } else if (b >= 0x80 && b <= 0xEF) {
            if (!StoreSysx())
                break;
            m_chunk.runningStatus = b;
            int d1 = in.ReadSmfByte();
            if (m_status == sfsSuccess)
                ReadChannelMessage(in, b, d1);
        } else if (b < 0x80) {
            if (m_chunk.runningStatus == 0)
                continue; // a data byte without any status: nothing to apply it to
            if (!StoreSysx())
                break;
            ReadChannelMessage(in, m_chunk.runningStatus, b);
        }
        // F1 to F6 and F8 to FE have no place in a file and are ignored.
    }
    if (m_status != sfsSuccess)
        return false;
    // A message still pending at the end is kept, also when the end-of-track event is missing.
    return StoreSysx() && EndChunk() && m_status == sfsSuccess;
}

bool CSmfReader::ReadChannelMessage(CSmfByteReader& in, int status, int d1)
{
    if (d1 >= 0x80)
        return true; // a status followed by another status byte: both dropped
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    int d2 = 0;
    if (kind != 0xC0 && kind != 0xD0) {
        d2 = in.ReadDataByte();
        if (m_status != sfsSuccess)
            return false;
    }
    const bool noteOff = kind == 0x80 || (kind == 0x90 && d2 == 0);
    CStream* onClip = nullptr;
    int onIndex = 0;
    int32_t onTime = 0;
    // A note-off without its note-on ends nothing: kept, it became a note of no length, drawn as
    // a note head of its own and played as a note. It is dropped as if it were not there, so it
    // makes no track of its own channel either.
    if (noteOff && !m_notes.TakeOldest(channel, d1, onClip, onIndex, onTime))
        return true;
    CStream* clip = ClipForChannel(channel);
    if (!clip) {
        m_status = sfsOutOfMemory;
        return false;
    }
    if (m_chunk.channelSeen == -1)
        m_chunk.channelSeen = channel;
    else if (m_chunk.channelSeen != channel)
        m_chunk.channelSeen = 16;
    const int32_t t = Now();
    CTrack* track = clip->GetTrack();
    CEvent e;
    switch (kind) {
    case 0x90:
    case 0x80:
        if (!noteOff) {
            e.Init(CEvent::Note, t);
            e.SetChannel(channel);
            e.SetKey(d1);
            e.SetVelocity(d2);
            e.SetDuration(CEvent::MaxDuration);
            int index = 0;
            if (!AddToClip(clip, e, &index))
                return false;
            m_notes.AddNoteOn(channel, d1, clip, index, t);
        } else {
            CEvent note;
            if (onClip->GetEvent(note, onIndex)) {
                // Longer notes than the 16-bit duration holds end at its maximum.
                note.SetDuration(std::clamp<int64_t>(static_cast<int64_t>(t) - onTime, 0, CEvent::MaxDuration));
                if (!onClip->SetEvent(onIndex, note)) {
                    m_status = sfsOutOfMemory;
                    return false;
                }
            }
        }
        EndSetup(t);
        return true;
    case 0xA0:
        e.InitWithData(CEvent::KeyAft, d1, d2);
        break;
    case 0xD0:
        e.Init(CEvent::ChanAft, 0);
        e.SetValue(d1);
        break;
    case 0xE0:
        e.Init(CEvent::Wheel, 0);
        e.SetWheelValue(d1 + 128 * d2);
        break;
    case 0xB0: {
        if (m_chunk.setup && (d1 == 7 || d1 == 10) && (d1 == 7 ? track->GetVolume() : track->GetPan()) == -1) {
            if (d1 == 7)
                track->SetVolume(d2);
            else
                track->SetPan(d2);
            e.InitWithData(CEvent::Control, d1, d2);
            e.SetTime(t);
            e.SetChannel(channel);
            m_chunk.settings.push_back(e);
            return true;
        }
        int at = InsertIndexFor(clip, t);
        int before = clip->GetEventCount();
        if (!m_rpn.FeedToStream(t, channel, d1, d2, *clip, at)) {
            m_status = sfsOutOfMemory;
            return false;
        }
        AfterInsert(clip, at, before);
        return true;
    }
    case 0xC0: {
        e.Init(CEvent::Patch, t);
        e.SetChannel(channel);
        e.SetPatch(d1);
        int at = InsertIndexFor(clip, t);
        int before = clip->GetEventCount();
        // Bank selects folded into the patch leave the clip also while notes sound (the indexes
        // of pending notes are kept right below): left in, they would be written once more with
        // the patch, and every save and load would add another.
        if (!ComposePatch(e, *clip, at, true)) {
            m_status = sfsOutOfMemory;
            return false;
        }
        AfterInsert(clip, at, before);
        if (m_chunk.setup && track->GetPatch() == -1 && m_notes.GetCount() == 0) {
            // The patch of the set-up phase becomes the track's own.
            int last = InsertIndexFor(clip, t) - 1;
            CEvent patch;
            if (clip->GetEvent(patch, last) && patch.GetType() == CEvent::Patch &&
                patch.GetChannel() == channel && patch.GetTime() == t) {
                clip->DeleteEvents(last, 1);
                m_chunk.settings.push_back(patch);
                track->SetBankMethod(patch.GetBankMethod());
                track->SetBank(patch.GetBank());
                track->SetPatch(patch.GetPatch());
            }
        }
        return true;
    }
    default:
        return true;
    }
    e.SetTime(t);
    e.SetChannel(channel);
    return AddToClip(clip, e, nullptr);
}

bool CSmfReader::ReadSysx(CSmfByteReader& in)
{
    uint32_t len = in.ReadVarLen();
    if (m_status != sfsSuccess)
        return false;
    if (!in.Need(len))
        return false;
    const uint8_t* bytes = in.GetCursor();
    in.Skip(len);
    // A packet without its closing F7 (the first of a split message, or a damaged one) is closed
    // here: a stored message always ends in F7, as the writers and the project file need it.
    const bool closed = len > 0 && bytes[len - 1] == 0xF7;
    PendingSysx& p = m_chunk.sysx;
    // "Within a beat" is one beat of the song, measured in the file's ticks.
    const int64_t window = m_options.bankSysxInSameBeat ? m_timebase : 1;
    if (p.active && m_chunk.fileTime - p.fileTime < window) {
        p.bytes.push_back(0xF0);
        p.bytes.insert(p.bytes.end(), bytes, bytes + len);
        if (!closed)
            p.bytes.push_back(0xF7);
        p.joined = true;
        return true;
    }
    if (!StoreSysx())
        return false;
    p.bytes.assign(1, 0xF0);
    p.bytes.insert(p.bytes.end(), bytes, bytes + len);
    if (!closed)
        p.bytes.push_back(0xF7);
    p.fileTime = m_chunk.fileTime;
    p.time = Now();
    p.joined = false;
    p.setup = m_chunk.setup;
    p.active = true;
    return true;
}

bool CSmfReader::StoreSysx()
{
    PendingSysx& p = m_chunk.sysx;
    if (!p.active)
        return true;
    p.active = false;
    const int channel = m_chunk.runningStatus & 0x0F;
    const int len = static_cast<int>(std::min<size_t>(p.bytes.size(), INT_MAX));
    if (len <= 254 && !p.joined && (!p.setup || !m_options.useSysxBanksInSetup)) {
        CStream* clip = ClipForChannel(channel);
        if (!clip) {
            m_status = sfsOutOfMemory;
            return false;
        }
        CEvent e;
        e.InitSysxData(p.bytes.data(), len);
        e.SetTime(p.time);
        if (!AddToClip(clip, e, nullptr))
            return false;
        EndSetup(p.time);
        return true;
    }
    if (m_bankCounter >= 256)
        return true; // no bank number left: the message is dropped
    CSysxBank* bank = CSysxBank::Create(m_song, m_bankCounter);
    if (!bank || !bank->AppendData(p.bytes.data(), len)) {
        m_status = sfsOutOfMemory;
        return false;
    }
    ++m_bankCounter;
    if (IsResetSysxBank(*bank, true) && p.setup && m_options.generalMidiSmfs)
        m_chunk.resetSeen = true;
    if (p.setup && (p.fileTime == 0 || m_chunk.resetSeen)) {
        bank->SetAutoSend(1);
    } else {
        bank->SetAutoSend(0);
        CStream* clip = ClipForChannel(channel);
        if (!clip) {
            m_status = sfsOutOfMemory;
            return false;
        }
        CEvent e;
        e.Init(CEvent::SysxBank, p.time);
        e.SetSysxBank(bank->GetNumber());
        if (!AddToClip(clip, e, nullptr))
            return false;
        EndSetup(p.time);
    }
    if (m_chunk.port != 0xFF)
        bank->SetPort(m_chunk.port);
    return true;
}

int CSmfReader::ReadMeta(CSmfByteReader& in)
{
    const int type = in.ReadSmfByte();
    const uint32_t len = in.ReadVarLen();
    if (m_status != sfsSuccess)
        return 0;
    if (!in.Need(len))
        return 0;
    const uint8_t* d = in.GetCursor();
    in.Skip(len);
    const bool first = m_chunk.index == -1;
    const int32_t t = Now();
    switch (type) {
    case 0x2F:
        return 2;
    case 0x20:
    case 0x21:
        if (len >= 1) {
            m_chunk.port = d[0];
            // A port number is a data byte: a value above 127 names no MIDI port, and the project
            // file would read it back as an audio output.
            if (type == 0x21 && m_chunk.fileTime == 0 && m_format != 0 && d[0] <= 127) {
                CTrack* track = FindSmfTrack(m_chunk.trackNumber);
                if (!track) {
                    m_status = sfsOutOfMemory;
                    return 0;
                }
                track->SetPort(d[0]);
            }
        }
        return 1;
    case 0x51:
        if (len >= 3) {
            uint32_t us = static_cast<uint32_t>(d[0]) << 16 | static_cast<uint32_t>(d[1]) << 8 | d[2];
            // A length of 0 reads as the fastest tempo, not as a division by zero.
            TempoEntry entry;
            entry.tick = t;
            entry.tempo = std::clamp(UsPerQuarterToTempo(us), SmfMinTempo, SmfMaxTempo);
            if (first) {
                m_firstChunkTempo = true;
                if (!m_song->GetTempoMap()->InsertEntry(entry)) {
                    m_status = sfsOutOfMemory;
                    return 0;
                }
            } else if (!m_firstChunkTempo) {
                // Files that keep their tempo in another track than the first would otherwise
                // play at 120 BPM: kept until the file is read, used when the first has none.
                m_laterTempos.push_back({m_chunk.index, entry});
            }
        }
        return 1;
    case 0x54:
        if (first && len >= 4) {
            CTempoMap* map = m_song->GetTempoMap();
            map->SetSmpteFormat((d[0] >> 5) & 3);
            map->SetSmpteOffset(map->HMSFToFrames(d[0] & 31, d[1], d[2], d[3], true));
        }
        return 1;
    case 0x58:
    case 0x59:
        if (first && len >= (type == 0x58 ? 2u : 1u)) {
            CMeterKeyMap* map = m_song->GetMeterKeyMap();
            MeterKeyEntry entry = map->GetEntry(map->IndexAtTick(t));
            entry.measure = map->MeasureAt(t);
            // Project files number measures in 16 bits: a signature further out (only very short
            // measures late in a long file get there) is left out rather than moved on saving.
            if (entry.measure > 0xFFFF)
                return 1;
            if (type == 0x58) {
                // No beats or an absurd beat value are clamped by the map, never divided by.
                entry.beats = std::max<int>(d[0], 1);
                entry.beatValue = std::min<int>(d[1], 30);
            } else {
                entry.key = std::clamp<int>(static_cast<int8_t>(d[0]), -7, 7);
            }
            if (!map->InsertEntry(entry)) {
                m_status = sfsOutOfMemory;
                return 0;
            }
        }
        return 1;
    case 0x7F:
        if (len == 3 && d[0] == 0 && d[1] == 0 && d[2] == 0x41)
            m_song->SetMarkForMediaPlayer(true);
        return 1;
    case 0x02:
        AppendSongText(CSeq::Copyright, TextOf(d, len));
        return m_status == sfsSuccess ? 1 : 0;
    case 0x05:
        return ReadLyric(d, len) ? 1 : 0;
    case 0x01:
        if (m_chunk.fileTime == 0) {
            AddInformation(std::string_view(reinterpret_cast<const char*>(d), len), true);
            return m_status == sfsSuccess ? 1 : 0;
        }
        [[fallthrough]];
    case 0x03:
    case 0x04:
    case 0x06:
    case 0x07:
        return ReadTextMeta(type, d, len) ? 1 : 0;
    default:
        return 1;
    }
}

bool CSmfReader::ReadTextMeta(int type, const uint8_t* d, uint32_t len)
{
    const int32_t t = Now();
    std::string text = TextOf(d, len);
    if (m_chunk.index == -1) {
        if (type == 0x03) {
            if (!m_titleRead) {
                m_titleRead = true;
                if (!m_song->SetText(CSeq::Title, text.c_str()))
                    m_status = sfsOutOfMemory;
            } else if (!m_subtitleRead) {
                m_subtitleRead = true;
                if (!m_song->SetText(CSeq::Subtitle, text.c_str()))
                    m_status = sfsOutOfMemory;
            } else {
                AddInformation(text, false);
            }
            return m_status == sfsSuccess;
        }
        CMarkerList* markers = m_song->GetMarkers();
        CMarker marker(0, type == 0x07, "");
        if (!marker.SetName(text.c_str())) {
            m_status = sfsOutOfMemory;
            return false;
        }
        markers->SetTime(marker, t);
        if (!markers->Insert(marker)) {
            m_status = sfsOutOfMemory;
            return false;
        }
        return true;
    }
    CStream* clip = FindSmfClip(m_chunk.trackNumber);
    if (!clip) {
        m_status = sfsOutOfMemory;
        return false;
    }
    if (type == 0x03) {
        if (!clip->GetTrack()->SetName(text.c_str()) || !clip->SetName(text.c_str())) {
            m_status = sfsOutOfMemory;
            return false;
        }
        return true;
    }
    CEvent e;
    e.InitText(CEvent::Text, text.c_str());
    e.SetTime(t);
    return AddToClip(clip, e, nullptr);
}

bool CSmfReader::ReadLyric(const uint8_t* d, uint32_t len)
{
    int number = m_chunk.trackNumber;
    if (m_chunk.index == -1) {
        if (m_format == 0) {
            number = m_options.lyricTrack;
            if (number > 15) {
                m_status = sfsReadError;
                m_detail = "the lyric track setting names no channel track";
                return false;
            }
        } else {
            number = 0;
        }
    }
    CStream* clip = FindSmfClip(number);
    if (!clip) {
        m_status = sfsOutOfMemory;
        return false;
    }
    std::string_view raw(reinterpret_cast<const char*>(d), len);
    std::string text = m_options.rolandStyleLyrics ? SmfText::LyricFromFile(raw) : std::string(raw);
    text = FileTextToUtf8(text);
    const bool lineBreakOnly = raw == "\r" || raw == "\n";
    if (lineBreakOnly && m_chunk.lastLyricClip) {
        CEvent last;
        if (m_chunk.lastLyricClip->GetEvent(last, m_chunk.lastLyricIndex) && last.GetType() == CEvent::Lyric) {
            std::string joined = std::string(last.GetText()) + text;
            last.SetText(joined.c_str());
            if (!m_chunk.lastLyricClip->SetEvent(m_chunk.lastLyricIndex, last)) {
                m_status = sfsOutOfMemory;
                return false;
            }
            return true;
        }
    }
    CEvent e;
    e.InitText(CEvent::Lyric, text.c_str());
    e.SetTime(Now());
    int index = 0;
    if (!AddToClip(clip, e, &index))
        return false;
    m_chunk.lastLyricClip = clip;
    m_chunk.lastLyricIndex = index;
    return true;
}

bool CSmfReader::CloseTrack(CTrack* track, int channel)
{
    if (!track || track->GetStreams().GetCount() == 0)
        return true;
    CStream* clip = track->GetStreams().GetAt(0);
    if (clip->GetEventCount() == 0)
        track->SetMute(true);
    if (channel >= 0)
        track->SetChannel(channel);
    return true;
}

// A chunk of several channels gives a track without a channel, whose settings name none and are
// not written: the set-up messages they came from go back into the clip as the events they were.
bool CSmfReader::RestoreSettings(CTrack* track)
{
    if (!track || m_chunk.settings.empty() || track->GetStreams().GetCount() == 0)
        return true;
    CStream* clip = track->GetStreams().GetAt(0);
    int at = 0;
    for (const CEvent& e : m_chunk.settings) {
        while (at < clip->GetEventCount()) {
            int32_t time = 0;
            clip->GetEventPtr(at, &time);
            if (time >= e.GetTime())
                break;
            ++at;
        }
        if (!clip->InsertEvents(at, e, 1)) {
            m_status = sfsOutOfMemory;
            return false;
        }
        ++at;
    }
    // Back among the events, a patch setting meets the program changes after it as the written
    // clip will meet them.
    if (!RecomposePatches(*clip)) {
        m_status = sfsOutOfMemory;
        return false;
    }
    track->SetPatch(-1);
    track->SetBank(-1);
    track->SetBankMethod(0);
    track->SetVolume(-1);
    track->SetPan(-1);
    m_chunk.settings.clear();
    return true;
}

bool CSmfReader::EndChunk()
{
    // Notes still sounding end with the chunk.
    const int32_t end = Now();
    bool ok = true;
    m_notes.ForEachPending([&](CStream* clip, int index, int32_t time) {
        CEvent note;
        if (clip->GetEvent(note, index)) {
            note.SetDuration(std::clamp<int64_t>(static_cast<int64_t>(end) - time, 0, CEvent::MaxDuration));
            ok = clip->SetEvent(index, note) && ok;
        }
    });
    m_notes.Clear();
    if (!ok) {
        m_status = sfsOutOfMemory;
        return false;
    }
    if (m_format == 0) {
        for (int c = 0; c < 16; ++c)
            if (m_chunk.channelsUsed & (1u << c))
                CloseTrack(m_song->GetTrack(c), c);
    } else {
        int channel = m_chunk.channelSeen >= 0 && m_chunk.channelSeen < 16 ? m_chunk.channelSeen : -1;
        if (channel == -1 && !RestoreSettings(m_song->GetTrack(m_chunk.trackNumber)))
            return false;
        CloseTrack(m_song->GetTrack(m_chunk.trackNumber), channel);
    }
    return MoveEarlyTexts();
}

bool CSmfReader::MoveEarlyTexts()
{
    CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            int k = 0;
            while (k < clip->GetEventCount()) {
                int32_t time = 0;
                const CEvent* e = clip->GetEventPtr(k, &time);
                if (!e || time != 0 || time >= m_chunk.earliest)
                    break;
                bool move = e->GetType() == CEvent::Text ||
                            (e->GetType() == CEvent::Lyric &&
                             static_cast<int64_t>(time) + m_timebase < m_chunk.earliest);
                if (!move) {
                    ++k;
                    continue;
                }
                // The text goes in as the lines a save writes for it and a load reads back, each
                // a piece ended by its line break. Taken as it is, a text that becomes early only
                // after a save (a lead-in moved the music) would change once more on the next.
                // At the start of the information text its leading '@'s are the show mark.
                std::string info = m_song->GetText(CSeq::Information);
                std::string_view text = e->GetText();
                const size_t marks = ShowMarkLength(info, text);
                const std::vector<std::string> lines = SmfText::TextEventLines(text.substr(marks), true);
                // Blank text adds nothing: the writer keeps only lines that hold something, so
                // blank lines would not come back from the saved file.
                if (!lines.empty()) {
                    if (marks != 0)
                        m_song->SetShowInfo(true);
                    // An early text ends the line it follows before it is added.
                    if (!info.empty() && info.back() != '\n' && info.back() != '\r') {
                        info += "\r\n";
                        if (!m_song->SetText(CSeq::Information, info.c_str())) {
                            m_status = sfsOutOfMemory;
                            return false;
                        }
                    }
                    for (const std::string& line : lines)
                        if (m_status == sfsSuccess)
                            AddInformation(line, false);
                }
                if (m_status != sfsSuccess)
                    return false;
                if (m_chunk.lastLyricClip == clip) {
                    if (m_chunk.lastLyricIndex == k)
                        m_chunk.lastLyricClip = nullptr;
                    else if (m_chunk.lastLyricIndex > k)
                        --m_chunk.lastLyricIndex;
                }
                if (!clip->DeleteEvents(k, 1)) {
                    m_status = sfsOutOfMemory;
                    return false;
                }
            }
        }
    }
    return true;
}

// ---- entry points ----

namespace {

// base: where data start in the file; inRiff: the data are a RIFF form's "data" chunk.
void ReadSmfData(const uint8_t* data, size_t size, size_t base, bool inRiff, CSeq* song, int& status,
                 std::string* detail)
{
    status = sfsSuccess;
    if (!song) {
        status = sfsOutOfMemory;
        return;
    }
    CSmfReader* reader = new (std::nothrow) CSmfReader(song, status);
    if (!reader) {
        status = sfsOutOfMemory;
        return;
    }
    reader->ReadFile(data, size, base, inRiff);
    if (detail && status != sfsSuccess)
        *detail = reader->GetDetail();
    delete reader;
}

void ReadRmidData(const uint8_t* data, size_t size, size_t base, CSeq* song, int& status, std::string* detail)
{
    status = sfsSuccess;
    CSmfByteReader in(data, size, status);
    char id[4];
    uint32_t riffLength = 0;
    if (!in.ReadRiffChunkHeader(id, riffLength) || std::memcmp(id, "RIFF", 4) != 0) {
        status = sfsBadFormat;
        if (detail)
            *detail = "no \"RIFF\" header";
        return;
    }
    char form[4];
    if (!in.ReadBytes(form, 4) || std::memcmp(form, "RMID", 4) != 0) {
        status = sfsBadFormat;
        if (detail)
            *detail = "no \"RMID\" form";
        return;
    }
    const uint64_t end = std::min<uint64_t>(8 + ((static_cast<uint64_t>(riffLength) + 1) & ~1ull), size);
    bool found = false;
    while (status == sfsSuccess && in.GetPosition() + 8 <= end) {
        uint32_t length = 0;
        if (!in.ReadRiffChunkHeader(id, length))
            break;
        if (std::memcmp(id, "data", 4) == 0 && !found) {
            if (!in.Need(length))
                break;
            ReadSmfData(in.GetCursor(), length, base + in.GetPosition(), true, song, status, detail);
            found = true;
            if (status != sfsSuccess)
                return;
            in.Skip(length);
            if ((length & 1) && !in.AtEnd())
                in.Skip(1);
        } else if (!in.Skip((static_cast<uint64_t>(length) + 1) & ~1ull)) {
            // A last chunk without its pad byte still ends the form cleanly.
            if (in.AtEnd() && (length & 1))
                status = sfsSuccess;
            break;
        }
    }
    if (status == sfsReadError && detail && in.GetFault() == CSmfByteReader::faultEnd)
        *detail = "unexpected end of the file at byte " + std::to_string(base + in.GetFaultPosition());
    if (status == sfsSuccess && !found) {
        status = sfsBadFormat; // a RIFF MIDI form without MIDI data
        if (detail)
            *detail = "no \"data\" chunk";
    }
    if (status == sfsSuccess) {
        if (song->GetFileKind() == CSeq::Smf0)
            song->SetFileKind(CSeq::Riff0);
        else if (song->GetFileKind() == CSeq::Smf1)
            song->SetFileKind(CSeq::Riff1);
    }
}

// The file's bytes from its position to its end; base: that position.
bool ReadFileRest(CFile& file, std::vector<uint8_t>& bytes, size_t& base, int& status)
{
    int64_t pos = 0;
    try {
        pos = file.GetPosition();
    } catch (const CFileException&) {
        pos = -1;
    }
    base = pos > 0 ? static_cast<size_t>(pos) : 0;
    return ReadRest(file, bytes, status);
}

} // namespace

void ReadSmfBytes(const uint8_t* data, size_t size, CSeq* song, int& status, std::string* detail)
{
    ReadSmfData(data, size, 0, false, song, status, detail);
}

void ReadRmidBytes(const uint8_t* data, size_t size, CSeq* song, int& status, std::string* detail)
{
    ReadRmidData(data, size, 0, song, status, detail);
}

void ReadSmf(CFile& file, CSeq* song, int& status, std::string* detail)
{
    status = sfsSuccess;
    std::vector<uint8_t> bytes;
    size_t base = 0;
    if (!ReadFileRest(file, bytes, base, status))
        return;
    ReadSmfData(bytes.data(), bytes.size(), base, false, song, status, detail);
}

void ReadRmid(CFile& file, CSeq* song, int& status, std::string* detail)
{
    status = sfsSuccess;
    std::vector<uint8_t> bytes;
    size_t base = 0;
    if (!ReadFileRest(file, bytes, base, status))
        return;
    ReadRmidData(bytes.data(), bytes.size(), base, song, status, detail);
}
