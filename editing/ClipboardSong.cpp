/*
 * Holds the one clipboard song and converts it to and from file images. Create puts a new song in
 * m_song without destroying an old one, so Clear has to run before it. LoadFromFile replaces the
 * contents and works out length and measure count from the loaded song, while Render briefly
 * changes the song's file kind and texts, saves it, and puts them back.
 */
#include "editing/ClipboardSong.h"

#include <cstring>
#include <string>

#include "audio/AudDocument.h"
#include "editing/EditWarning.h"
#include "platform/sys/File.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/Track.h"

const char* const kClipboardFormatNative = "CF_TUNEMILL_40";
const char* const kClipboardFormatOld = "CF_RODOVI";
const char* const kClipboardFormatSmf = "Standard MIDI File";
int g_cfNative = 0;
int g_cfOld = 0;
int g_cfSmf = 0;

void RegisterClipboardFormats()
{
    g_cfNative = 0xC001;
    g_cfOld = 0xC002;
    g_cfSmf = 0xC003;
}

int ClipboardFormatByName(const char* name)
{
    if (!name)
        return 0;
    // Registers on first use, so a lookup also works before start-up has numbered the formats.
    if (g_cfNative == 0)
        RegisterClipboardFormats();
    if (std::strcmp(name, kClipboardFormatNative) == 0)
        return g_cfNative;
    if (std::strcmp(name, kClipboardFormatOld) == 0)
        return g_cfOld;
    if (std::strcmp(name, kClipboardFormatSmf) == 0)
        return g_cfSmf;
    return 0;
}

CClipboardSong& CClipboardSong::Get()
{
    static CClipboardSong clipboard;
    return clipboard;
}

CClipboardSong::~CClipboardSong()
{
    Clear();
}

void CClipboardSong::Clear()
{
    if (m_song)
        CSeq::Destroy(m_song);
    m_song = nullptr;
    m_length = 0;
    m_measureCount = 0;
    m_tempoIncluded = 0;
    m_meterKeyIncluded = 0;
}

bool CClipboardSong::Create(CSeq* active)
{
    m_song = CSeq::Create();
    if (!m_song) {
        ShowEditWarning(17146);
        return false;
    }
    if (active) {
        // With the same timebase, a tick count means the same musical length in both songs.
        m_song->SetTimebase(active->GetTimebase());
        if (CAudDocument* audio = m_song->GetAudDocument()) {
            audio->SetSampleRate(-1);
            audio->SetBitDepth(active->GetBitDepth());
            audio->SetSampleRate(active->GetSampleRate());
        }
    }
    m_length = 0;
    m_measureCount = 0;
    m_tempoIncluded = 0;
    m_meterKeyIncluded = 0;
    return true;
}

bool CClipboardSong::HasAudio() const
{
    if (!m_song)
        return false;
    const CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        const CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            if (clips.GetAt(c)->GetAudioEventCount() > 0)
                return true;
    }
    return false;
}

bool CClipboardSong::LoadFromFile(CFile& file, CSeq* active)
{
    Clear();
    if (!Create(active))
        return false;
    int status;
    // An exception from the loader is turned into a read error, so it takes the same cleanup path
    // as a bad status.
    try {
        status = LoadSong(m_song, file, nullptr);
    } catch (...) {
        status = sfsReadError;
    }
    if (status != sfsSuccess) {
        // A half-read image is no clipboard: the song stays, empty.
        CSeq::Destroy(m_song);
        m_song = nullptr;
        Create(active);
        return false;
    }
    // A loaded file brings its own tempo and meter maps, so both count as included.
    m_tempoIncluded = 1;
    m_meterKeyIncluded = 1;
    m_length = m_song->GetLastEventTime();
    int measure, beat, tick;
    m_song->GetMeterKeyMap()->TicksToMBT(m_length, measure, beat, tick);
    // A measure counts once the song reaches past its first tick. An end at measure 5, beat 1,
    // tick 0 fills 4 measures; an end at measure 5, beat 2 makes it 5. An empty song has none.
    m_measureCount = m_length == 0 ? 0 : (beat == 1 && tick == 0 ? measure - 1 : measure);
    return true;
}

bool CClipboardSong::Render(int format, CFile& file)
{
    // Format 0 has to be refused here: before registration the three format numbers are 0 too, and
    // it would match the native one.
    if (!m_song || format == 0)
        return false;
    int kind;
    bool emptyTexts = false;
    if (format == g_cfNative)
        kind = CSeq::ProjectFile;
    else if (format == g_cfOld) {
        kind = CSeq::OldProjectFile;
        emptyTexts = true;
    } else if (format == g_cfSmf)
        kind = CSeq::Smf1;
    else
        return false;

    int oldKind = m_song->GetFileKind();
    std::string texts[CSeq::TextCount];
    for (int i = 0; i < CSeq::TextCount; ++i)
        texts[i] = m_song->GetText(static_cast<CSeq::EText>(i));
    // Runs after a normal save and after an exception alike, so the clipboard song keeps its own
    // kind and texts whichever format was asked for.
    auto restore = [&] {
        m_song->SetFileKind(oldKind);
        for (int i = 0; i < CSeq::TextCount; ++i)
            m_song->SetText(static_cast<CSeq::EText>(i), texts[i].c_str());
    };
    m_song->SetFileKind(kind);
    if (emptyTexts)
        for (int i = 0; i < CSeq::TextCount; ++i)
            m_song->SetText(static_cast<CSeq::EText>(i), "");
    int status;
    try {
        status = SaveSong(m_song, file);
    } catch (...) {
        restore();
        return false;
    }
    restore();
    return status == sfsSuccess;
}
