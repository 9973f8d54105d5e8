// A play list: songs (project, MIDI and bundle files) in playing order, each with the delay kept
// before it starts, the indices of the song that plays and the one that follows, and the ".SET"
// text file it is kept in. No windows and no transport here: the play-list view drives playback.
#pragma once

#include "QRVUtil/WArray.h"

#include <cstdint>
#include <string>
#include <vector>

class CPlayListDoc {
public:
    class CSong {
    public:
        enum EDelayMode : int32_t { kNoDelay = 0, kWaitForKey = 1, kWaitSeconds = 2 };

        std::string path;  // a full path, or a bare name looked up in the songs folder
        EDelayMode mode = kNoDelay;
        int32_t seconds = 0;  // used in mode 2

        // The number a ".SET" line keeps: -1 for a key press, the seconds, or 0.
        int32_t DelayValue() const;
        bool operator==(const CSong&) const = default;
    };

    // Hears every change of the list (the views repaint).
    class IObserver {
    public:
        virtual ~IObserver() = default;
        virtual void OnPlayListChanged() = 0;
    };

    CPlayListDoc() = default;
    ~CPlayListDoc();
    CPlayListDoc(const CPlayListDoc&) = delete;
    CPlayListDoc& operator=(const CPlayListDoc&) = delete;

    int32_t IsEnabled() const { return m_enabled; }
    void SetEnabled(int32_t on) { m_enabled = on ? 1 : 0; }
    int32_t IsRepeat() const { return m_repeat; }
    void SetRepeat(int32_t on) { m_repeat = on ? 1 : 0; }

    int GetCount() const { return m_songs.GetCount(); }
    // Null outside 0..count-1.
    CSong* GetSong(int i) const { return i >= 0 && i < GetCount() ? m_songs.GetAt(i) : nullptr; }
    // The count means "none" (the End row).
    int32_t GetNext() const { return m_next; }
    int32_t GetCurrent() const { return m_current; }
    void SetNext(int32_t i) { m_next = i; }
    void SetCurrent(int32_t i) { m_current = i; }

    // Inserts a copy of the song before index i (i = count appends); false when no record could be
    // made. The indices stay as they are.
    bool InsertSong(int i, const CSong& song);
    // Deletes the record at i; the indices stay as they are, so they may name other songs after it.
    bool RemoveSong(int i);
    // The view's insertion before the row a (the selected one, 0 when none): the copy goes to a,
    // current moves down with its song (or to a when that would leave the list), and next advances
    // when it lay at or behind a. Marks the list modified.
    bool AddSong(int a, const CSong& song);
    // next moves on by one; with repeat the count wraps to the first song.
    void AdvanceNext();
    void RemoveAll();

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool on = true) { m_modified = on; }
    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(const std::string& path) { m_pathName = path; }

    // ".SET" files. One line: the bytes up to the next CR or LF after a run of CR and LF bytes,
    // none when the input has ended; pos moves past what was read.
    static bool ReadPlayListLine(const std::vector<uint8_t>& bytes, size_t& pos, std::string& line);
    // A line as a song: false for a line without a "." (skipped).
    static bool ParsePlayListLine(const std::string& line, CSong& out);
    // Appends the songs of a file's bytes in order.
    bool ReadFrom(const std::vector<uint8_t>& bytes);
    // The file's bytes: "%s %d %d\r\n" per song.
    std::string WriteText() const;
    // Opens a file (the list is emptied first); false when it cannot be read. Not modified after.
    bool Load(const std::string& path);
    // Writes through a temporary file renamed into place; on success the path is the document's
    // and it is no longer modified.
    bool Save(const std::string& path);

    void AddObserver(IObserver* observer);
    void RemoveObserver(IObserver* observer);
    // Tells every observer (the views update).
    void UpdateAllViews();

private:
    int32_t m_enabled = 1;
    int32_t m_repeat = 0;
    CWArray<CSong*> m_songs{16};
    int32_t m_next = 0;
    int32_t m_current = 0;
    bool m_modified = false;
    std::string m_pathName;
    std::vector<IObserver*> m_observers;
};
