// The chord library: named guitar chords in groups, kept as a project file "CHORDS.LIW" in the
// program-data folder. Each track is a group (its name the group's, matched without regard to
// case) whose one clip holds the group's chords: chord events at time 0 with a grid, sorted by
// CompareChordNames. The chord dialog picks from it, saves to it and imports other library files
// into it. A file that could not be read whole is never written over; every save goes through a
// temporary file renamed into place.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CEvent;
class CSeq;
class CStream;
class CTrack;

// Characters compared as signed bytes, with '#' as 127, 'b' as -1 and a name's end as 0; the
// first difference decides: Bb < B < B7 < Bm7 < B#.
int CompareChordNames(const char* a, const char* b);
// Where a chord of this name goes in a sorted clip: after every name below it.
int FindChordInsertPos(const CStream* clip, const char* name);
// The same strings, and per string the same fret and the same finger (or both fingered).
bool SameChordGrid(const CEvent& p, const CEvent& q);

class CChordLibrary {
public:
    enum EImport { ImportDone, ImportCancelled, ImportFailed, ImportNotSaved };
    static constexpr int kStrCannotSave = 16795, kStrDamaged = 16596;

    ~CChordLibrary();
    // The file read into a new library; a missing file gives an empty one. Null when the song
    // cannot be made.
    static std::unique_ptr<CChordLibrary> Load(const std::string& path);

    CSeq* GetSong() const { return m_song; }
    const std::string& GetPath() const { return m_path; }
    // False when the file exists but could not be read whole: then it is never saved over.
    bool IsComplete() const { return m_complete; }

    // Writes the library over its file; false (the file as it was) when the library did not load
    // whole or a write failed. warn, when given, hears why: the damaged file once per library,
    // a failed write every time.
    bool Save(const std::function<void(const std::string&)>& warn = {});

    // The group of a name (without regard to case), or null.
    CTrack* FindGroup(const char* name) const;
    // A new group at the lowest free track number, with its clip; null when it cannot be made.
    CTrack* AddGroup(const char* name);
    // A group's clip when it has exactly one, else null.
    static CStream* GroupClip(const CTrack* group);

    // Stores a chord with a grid at time 0 in a group's clip: it replaces a chord of the same name
    // and the same grid, else it goes after the chords of its name. Its index, or -1.
    static int StoreChord(CStream* clip, const CEvent& chord);

    // Merges every group of another library file, group by group (a group of a name not yet here
    // is added), chord by chord as StoreChord stores them; progress hears the percent done and
    // cancels with false. The library is saved once, at the end of a complete import. After a
    // cancelled or failed import the library in memory holds part of it and should be dropped;
    // its file is as it was.
    EImport Import(const std::string& path, const std::function<bool(int percent)>& progress = {},
                   const std::function<void(const std::string&)>& warn = {});

private:
    CChordLibrary() = default;
    CSeq* m_song = nullptr;
    std::string m_path;
    bool m_complete = true;
    bool m_toldDamaged = false;
};

// The program's library: "CHORDS.LIW" in the program-data folder, read at the first call with
// load set. Null when not loaded (or cannot be made).
CChordLibrary* GetProgramChordLibrary(bool load);
// Drops the program's library in memory (after a failed import): the next call reads the file.
void DiscardProgramChordLibrary();
std::string ProgramChordLibraryPath();
