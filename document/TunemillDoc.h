// The document of one open song: owns the song, the selection holder and the undo history, keeps
// the current track, runs commands and broadcasts every change to its views as a numbered hint.
// Windows (accelerators, frames, the server item) belong to the application, which reaches the
// views through IDocViews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editing/SongDocument.h"
#include "document/DocServices.h"
#include "document/WipeRecRange.h"
#include "editing/UndoHistory.h"

class CCommand;
class CSelectionHolder;
class CTrack;
class CTrkEvtSelection;
class IDocViews;

class CTunemillDoc : public ISongDocument {
public:
    CTunemillDoc();
    // A history of a given maximum instead of the settings' (tests).
    explicit CTunemillDoc(int undoMaximum);
    ~CTunemillDoc() override;
    CTunemillDoc(const CTunemillDoc&) = delete;
    CTunemillDoc& operator=(const CTunemillDoc&) = delete;

    static CTunemillDoc* FromSong(CSeq* song);

    // The services of the program the document lives in, handed when it is made (those of a
    // program without an engine until then); the caller keeps them alive while the document is.
    void SetServices(CDocServices& services) { m_services = &services; }
    CDocServices& GetServices() const { return *m_services; }
    IPlayTransport& Transport() const { return m_services->Transport(); }
    ILiveSends& LiveSends() override { return Transport(); }

    CSeq* GetSong() override { return m_song; }
    CUndoHistory& GetUndoHistory() override { return m_history; }
    CSelectionHolder* GetSelectionHolder() override { return m_holder; }
    CTrkEvtSelection* GetSelection() const;
    void NotifyViews(CView* sender, int hint, intptr_t arg) override;
    bool GetActiveViewTracks(std::vector<int>& tracks) override;
    bool IsTrackViewActive() override;
    void SetViews(IDocViews* views) { m_views = views; }
    void SetViewNotification(bool on) { m_notifyViews = on; }
    bool GetViewNotification() const { return m_notifyViews; }

    int GetCurrentTrack() const override { return m_currentTrack; }
    // Answers the previous current track; the engine's echo and record targets follow.
    int SetCurrentTrack(int track);
    // The song's track of that number with at least one clip, made (and the views told) when
    // missing; null for a number outside 0..255 or when memory ran out. What it makes marks the
    // song modified unless `edit` is false: an empty track made only so that a view has one to
    // show is no change of the user's.
    CTrack* EnsureTrackWithStream(int number, bool edit = true);
    // For the play song: the MIDI echo (in auto mode) and the engine's echo track follow a track.
    void UpdateTrackOutput(int track);
    std::vector<CWipeRecRange>& GetTakeRanges() { return m_takeRanges; }
    int GetRecordingCount() const { return m_recordingCount; }
    void SetRecordingCount(int count) { m_recordingCount = count; }

    // Executes the command on the selection and pushes it when done; deletes it otherwise.
    void RunCommand(CCommand* command);
    // The same for a command run by a script with its arguments; false (the command deleted, error
    // set when the arguments did not bind) when it was not performed.
    bool RunCommandFromKsp(CCommand* command, const std::vector<std::string>& args, std::string& error);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified);
    int GetChangeCount() const { return m_changeCount; }
    // Replaces the song by a new empty one (before new or open); false when it cannot be made.
    bool DeleteContents();
    // Takes a loaded song in place of the current one (which is destroyed).
    void ReplaceSong(CSeq* song);

    const std::string& GetUntitledText();

    // The file the document was read from or last saved to; "" for an untitled song.
    const std::string& GetPathName() const { return m_pathName; }
    // Also takes the file name: the text after the last "/" (or "\\"), the whole path when none.
    void SetPathName(const std::string& path);
    const std::string& GetFileName() const { return m_fileName; }
    // The file name, or "(Untitled)" for a document without a path.
    std::string GetFileNameOrUntitled();
    // The song's title when it has one, else the file name or "(Untitled)".
    std::string GetSongTitle();
    // Milliseconds of the editing clock's last update for this document; -1 before the first.
    int64_t GetEditClockTick() const { return m_editClockTick; }
    void SetEditClockTick(int64_t tick) { m_editClockTick = tick; }

private:
    CDocServices* m_services = &CDocServices::None();
    void Init();
    void RecordingFollows(int track);

    CSeq* m_song = nullptr;
    CSelectionHolder* m_holder = nullptr;
    CUndoHistory m_history;
    int m_currentTrack = 0;
    int m_changeCount = 0;
    std::string m_untitled;
    bool m_notifyViews = true;
    std::vector<CWipeRecRange> m_takeRanges;
    int m_recordingCount = 0;
    bool m_modified = false;
    IDocViews* m_views = nullptr;
    std::string m_pathName;
    std::string m_fileName;
    int64_t m_editClockTick = -1;
};

// NotifyViews with no sender on every registered document.
int NotifyAllSongDocuments(int hint, intptr_t arg);
