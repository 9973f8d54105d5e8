// The application and the play list speak through two interfaces, since the application cannot
// name a view library: the play-list library installs IPlayListLink as the program starts (what
// the transport tells the open list, opening play lists, the question at exit), and the
// application installs IPlayListAppHost (opening and closing songs as the list plays them).
// Without them every notification answers 0 and no play list opens.
#pragma once

#include "QRVUtil/Installed.h"

#include <string>

class CTunemillDoc;
class CUserPath;

class IPlayListLink : public CInstalled<IPlayListLink, void> {
public:
    // What the transport tells the open list.
    enum ETransportCode {
        kAboutToStart = 0,   // a nonzero answer: the list chose the song, the play song plays
        kStarted = 1,
        kSwitchedSong = 2,   // the answer becomes the poll's result
        kSongEnded = 3,      // a nonzero answer: the list dealt with the end, the poll skips its own
        kUserStopped = 4,
    };

    virtual ~IPlayListLink() = default;
    virtual int NotifyTransport(int code) = 0;
    // File New (empty path) or Open of a ".SET" file; false when refused (the transport runs) or
    // the file could not be read.
    virtual bool OpenPlayList(const std::string& path) = 0;
    // Closing the main window: a modified play list is offered for saving; false when cancelled.
    virtual bool CanCloseMainWindow() = 0;
};

// The open list's answer to a transport code; 0 without a play list.
inline int NotifyPlayList(int code)
{
    IPlayListLink* link = IPlayListLink::GetInstalled();
    return link ? link->NotifyTransport(code) : 0;
}

class IPlayListAppHost : public CInstalled<IPlayListAppHost, void> {
public:
    virtual ~IPlayListAppHost() = default;
    // The song document of a file that is open already (its window activated), else the file
    // opened without the steps the program adds after File > Open (window layout, questions);
    // null when it cannot be opened.
    virtual CTunemillDoc* OpenSongPlain(const std::string& path) = 0;
    // The open song document of that file, or null.
    virtual CTunemillDoc* FindOpenSong(const std::string& path) = 0;
    // Closes the document and its windows without asking.
    virtual void CloseSong(CTunemillDoc* doc) = 0;
    // Opening a song closes the others in the one-project mode; the list suspends that (true)
    // while its view exists and puts it back (false).
    virtual void SuspendSingleDocMode(bool suspend) = 0;
    // The songs folder: where bare names are looked up and the Add Song dialog starts.
    virtual CUserPath* GetSongsFolder() = 0;
};
