// The play list's window content: the list of songs (CPlayListBox) and what the user does with
// it (adding, removing, delays, moving rows, Play, dropped files), and the play list's part in
// playback: the transport's notifications drive the state machine that opens, waits for, starts
// and closes the songs in turn (PlayListTransport.cpp). Only one exists at a time.
#pragma once

#include "document/PlayListDoc.h"
#include "views/base/CmdTarget.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CPlayListBox;
class CSeq;
class CTunemillDoc;

class CPlayListView : public QWidget, public CCmdTarget, public CPlayListDoc::IObserver {
public:
    enum { kListBoxId = 59649 };
    enum EDragMode { kDragNone = 0, kDragMove = 1, kDragCopy = 2 };

    explicit CPlayListView(CPlayListDoc* doc, QWidget* parent = nullptr);
    ~CPlayListView() override;

    // The one play-list view, or null.
    static CPlayListView* GetOpenView();
    // The code to the open view; 0 when none exists. Codes: IPlayListLink::ETransportCode.
    static int NotifyTransport(int code);

    CPlayListDoc* GetDocument() const { return m_doc; }
    CPlayListBox* GetListBox() const { return m_list; }
    bool IsShowFullPath() const { return m_showFullPath; }

    void OnInitialUpdate();
    void OnPlayListChanged() override { FillList(); }
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // The rows: one per song and the End row (the count).
    void FillList();
    void SelectRow(int row);
    int GetSelectedRow() const;
    // The selected row when it is a song's; -1 otherwise.
    int GetSelectedSongRow() const;

    void OpenSelected();
    // Inserts a copy before the selected row (row 0 when none) with the index rules of the
    // document; refresh fills the list and selects the row behind the new song.
    bool AddSong(const CPlayListDoc::CSong& song, bool refresh);
    void AddSongDialog();
    void RemoveSelected();
    void EditDelay();
    void Play();
    // Files dropped on the list, in order: project, MIDI and bundle files are added.
    void DropFiles(const std::vector<std::string>& paths);
    // A finished row drag of the list box.
    void FinishDrag(EDragMode mode, int source, int target);

    // Document commands (the frame routes them).
    void ToggleEnable();
    void ToggleRepeat();
    void NextSong();

    // Songs of the list.
    static std::string ResolveSongPath(const std::string& path);
    static CTunemillDoc* OpenPlayListSong(const std::string& path, bool foreground);
    static void ClosePlayListSong(const std::string& path);
    void PreloadNext();

    // Tests answer the file dialog and the delay dialog ("" cancels; the delay hook fills the
    // song and answers false for Cancel).
    using AddSongHook = std::function<std::string()>;
    static void SetAddSongHook(AddSongHook hook);
    using DelayHook = std::function<bool(CPlayListDoc::CSong& song)>;
    static void SetDelayHook(DelayHook hook);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The state machine (PlayListTransport.cpp).
    int OnTransport(int code);
    int OnSongEnded();
    int StopList();
    void CloseSongAt(int index);
    // Waits the song's delay; false when the user cancelled.
    // The delay before a song, counted from `endedAt` (GetPreciseCount's clock), the end of the
    // song before it.
    bool ObserveDelay(const CPlayListDoc::CSong& song, int64_t endedAt);
    bool WaitSeconds(int seconds, int64_t endedAt);

    CPlayListDoc* m_doc;
    CPlayListBox* m_list;
    bool m_showFullPath = true;
};
