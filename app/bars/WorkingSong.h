// The song the value bars work on: the play song while the transport runs, otherwise the active
// song; and the transport states their enable rules read.
#pragma once

class CEngine;
class CSeq;
class CTunemillDoc;

CSeq* GetWorkingSong();
// The application's engine, which plays the working song while the transport runs; null without one.
CEngine* GetWorkingEngine();
// The working song's document; null without one.
CTunemillDoc* GetWorkingDoc();
bool IsTransportStopped();
bool IsRecordingNow();
// True while the document is open and still holds the song (after an edit's own event loop).
bool IsLiveDocument(const CTunemillDoc* doc, const CSeq* song);
// Hint 0 with -1 to every open song document.
void NotifyAllSongDocuments();
// Gives the keyboard back to the main window after an edit or a closed list.
void FocusMainWindow();
// Runs a command through the application's router now, or from the event loop (posted).
void RunAppCommand(int id);
void PostAppCommand(int id);
// Whether the main frame follows the system's high-contrast mode.
bool IsHighContrastOn();
