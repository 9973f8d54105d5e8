/*
 * Keeps a chord library as a song in memory and looks up, stores and merges chords in it. Lookup
 * and storage both rest on CompareChordNames: FindChordInsertPos searches by halving, so a clip
 * must stay sorted, and StoreChord inserts at the place that search leads to. Import loads the
 * other file as a second library, passes its chords through StoreChord and saves once at the end.
 * The program's own library sits in one static pointer, filled on demand and emptied by the
 * discard, after which pointers into it are dead.
 */
#include "notation/ChordLibrary.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace {

int ChordNameValue(char c)
{
    if (c == '#')
        return 127;
    if (c == 'b')
        return -1;
    // The cast fixes the order of bytes above 127: plain char is signed on some platforms and
    // unsigned on others, and a clip sorted one way could not be searched the other way.
    return static_cast<signed char>(c);
}

std::string ChordLibraryString(int id, const char* fallback)
{
    const char* text = GetResString(GetResourceModule(), id);
    return text && *text ? text : fallback;
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::unique_ptr<CChordLibrary>& ProgramLibrary()
{
    static std::unique_ptr<CChordLibrary> library;
    return library;
}

} // namespace

int CompareChordNames(const char* a, const char* b)
{
    // The terminator takes part as 0: a flat (-1) after the letter sorts before the plain name.
    for (;; ++a, ++b) {
        const int d = ChordNameValue(*a) - ChordNameValue(*b);
        if (d)
            return d;
        // Testing one name is enough: the values are equal here, and only the terminator has the
        // value 0.
        if (!*a)
            return 0;
    }
}

// Finds the first chord whose name is not below the given one, so with several of the same name it
// gives the first of them, where StoreChord starts its scan. A null or empty clip gives 0.
int FindChordInsertPos(const CStream* clip, const char* name)
{
    const int count = clip ? clip->GetEventCount() : 0;
    if (count == 0)
        return 0;
    auto nameAt = [clip](int i) {
        const CEvent* e = clip->GetEventPtr(i, nullptr);
        const char* text = e ? e->GetText() : nullptr;
        return text ? text : "";
    };
    // Settles the case where the answer is the end of the clip, which the search below cannot
    // return. With C, E, G and the name F, it goes on with lo 0 and hi 2, finds E below F, and
    // ends at 2.
    if (CompareChordNames(nameAt(count - 1), name) < 0)
        return count;
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareChordNames(nameAt(mid), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool SameChordGrid(const CEvent& p, const CEvent& q)
{
    const int n = p.GetChordStringCount();
    if (n != q.GetChordStringCount())
        return false;
    for (int i = 0; i < n; ++i) {
        if (p.GetChordFret(i) != q.GetChordFret(i))
            return false;
        const int a = p.GetChordFinger(i), b = q.GetChordFinger(i);
        // Which finger is used does not matter, only whether one is: 1 and 3 match, 0 and 1 do
        // not.
        if (a != b && !(a > 0 && b > 0))
            return false;
    }
    return true;
}

CChordLibrary::~CChordLibrary()
{
    if (m_song)
        CSeq::Destroy(m_song);
}

std::unique_ptr<CChordLibrary> CChordLibrary::Load(const std::string& path)
{
    std::unique_ptr<CChordLibrary> library(new CChordLibrary);
    library->m_path = path;
    library->m_song = CSeq::Create();
    if (!library->m_song)
        return nullptr;
    library->m_song->SetFileKind(CSeq::ProjectFile);
    if (PathExists(path)) {
        const int status = LoadSongFromPath(library->m_song, path);
        // A missing file skips this and leaves m_complete true, so the empty library may be saved
        // as a new file.
        library->m_complete = status == sfsSuccess || IsSongFileWarning(status);
        // What the loader made of the file's kind, the library is written as a project file.
        library->m_song->SetFileKind(CSeq::ProjectFile);
    }
    return library;
}

bool CChordLibrary::Save(const std::function<void(const std::string&)>& warn)
{
    if (!m_complete) {
        if (warn && !m_toldDamaged)
            warn(ChordLibraryString(kStrDamaged, "The chord library could not be read completely."));
        m_toldDamaged = true;
        return false;
    }
    if (SaveSongToPath(m_song, m_path) == sfsSuccess)
        return true;
    if (warn)
        warn(ChordLibraryString(kStrCannotSave, "Cannot save file"));
    return false;
}

CTrack* CChordLibrary::FindGroup(const char* name) const
{
    const CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* t = tracks.GetValueAt(i);
        if (t && strcasecmp(t->GetName(), name) == 0)
            return t;
    }
    return nullptr;
}

CTrack* CChordLibrary::AddGroup(const char* name)
{
    int number = 0;
    // With tracks 0, 1 and 3 in use the new group gets number 2.
    while (m_song->GetTrack(number))
        ++number;
    CTrack* track = CTrack::Create(m_song, number);
    if (!track)
        return nullptr;
    if (!track->SetName(name) || !CStream::Create(track, 0, true)) {
        CTrack::Destroy(track);
        return nullptr;
    }
    return track;
}

CStream* CChordLibrary::GroupClip(const CTrack* group)
{
    return group && group->GetStreams().GetCount() == 1 ? group->GetStreams()[0] : nullptr;
}

int CChordLibrary::StoreChord(CStream* clip, const CEvent& chord)
{
    if (!clip || chord.GetType() != CEvent::Chord || chord.GetChordStringCount() <= 0)
        return -1;
    // The work is done on a copy, so the caller's chord keeps its time, and name points into that
    // copy.
    CEvent stored(chord);
    stored.SetTime(0);
    const char* name = stored.GetText() ? stored.GetText() : "";
    int i = FindChordInsertPos(clip, name);
    // Scans the chords of the same name and leaves i behind the last of them. Storing a new grid
    // for Em among C, Em, Em, G starts at 1 and inserts at 3, which keeps the clip sorted.
    for (; i < clip->GetEventCount(); ++i) {
        const CEvent* e = clip->GetEventPtr(i, nullptr);
        if (!e || CompareChordNames(e->GetText() ? e->GetText() : "", name) != 0)
            break;
        if (SameChordGrid(*e, stored)) {
            // Replaced where it stood.
            return clip->SetEvent(i, stored) ? i : -1;
        }
    }
    return clip->InsertEvents(i, stored, 1) ? i : -1;
}

CChordLibrary::EImport CChordLibrary::Import(const std::string& path, const std::function<bool(int)>& progress,
                                             const std::function<void(const std::string&)>& warn)
{
    std::unique_ptr<CChordLibrary> imported = Load(path);
    if (!imported)
        return ImportFailed;
    std::vector<CTrack*> groups;
    const CDict<int, CTrack*>& tracks = imported->m_song->GetTracks();
    int total = 0;
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (CStream* clip = GroupClip(tracks.GetValueAt(i))) {
            groups.push_back(tracks.GetValueAt(i));
            total += clip->GetEventCount();
        }
    // Progress is reported about a hundred times: 250 events give a step of 2. The minimum of 1
    // keeps the modulo below from dividing by zero for small files.
    const int step = std::max(total / 100, 1);
    int visited = 0;
    for (CTrack* source : groups) {
        CTrack* group = FindGroup(source->GetName());
        if (!group && !(group = AddGroup(source->GetName())))
            return ImportFailed;
        CStream* target = GroupClip(group);
        if (!target)
            continue;
        const CStream* from = GroupClip(source);
        for (int k = 0; k < from->GetEventCount(); ++k, ++visited) {
            if (progress && visited % step == 0 && !progress(total ? visited * 100 / total : 100))
                return ImportCancelled;
            const CEvent* e = from->GetEventPtr(k, nullptr);
            if (!e || e->GetType() != CEvent::Chord || e->GetChordStringCount() <= 0)
                continue;
            if (StoreChord(target, *e) < 0)
                return ImportFailed;
        }
    }
    return Save(warn) ? ImportDone : ImportNotSaved;
}

std::string ProgramChordLibraryPath()
{
    std::string dir = GetProgramDataDir();
    // An empty folder gets no slash, since that would turn the file name into a path at the root.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + "CHORDS.LIW";
}

CChordLibrary* GetProgramChordLibrary(bool load)
{
    std::unique_ptr<CChordLibrary>& library = ProgramLibrary();
    // A failed load leaves the pointer null, so the next call with load set tries again.
    if (!library && load)
        library = CChordLibrary::Load(ProgramChordLibraryPath());
    return library.get();
}

void DiscardProgramChordLibrary()
{
    ProgramLibrary().reset();
}
