// The shell's walks over the views: finding a window's view, the active view, the track view of a
// document; opening views by command, toggling the single ones, closing a document's views and
// storing the views' states in the song.
#pragma once

#include <set>

class CAppView;
class CAppViewFactory;
class CTrack;
class CTunemillDoc;
class QMdiArea;
class QWidget;

// The window itself when it is a view, else its parent when that is one, else the first view
// among its descendants.
CAppView* FindAppView(QWidget* window);
// FindAppView of the active child frame.
CAppView* GetActiveAppView();
// The document's track view (the first view answering kind 2 with no menu command).
CAppView* FindTrackAppView(CTunemillDoc* doc);
// The active view's tracks, else the document's track view's.
bool GetTracksForCommand(CTunemillDoc* doc, int flag, std::set<CTrack*>& tracks);
// While a new view has its first update, its frame is already the active one: the view it was
// opened from (null: none) answers GetTracksForCommand in its place. The factory sets it around
// OnInitialUpdate.
void SetOpeningView(CAppView* opener, bool opening);

// Closes every closable view of the document (with none: of no document), newest address first,
// without asking.
void CloseDocumentViews(CTunemillDoc* doc);
// True while CloseDocumentViews runs.
bool IsClosingDocumentViews();
// Every view's StoreInSong, then the document's layout into the song.
bool StoreViewsInSong(CTunemillDoc* doc);

// Opens the view registered under the command for the document; false without a factory.
bool OpenView(CTunemillDoc* doc, int id);
// The console's "Edit Automation Data...": the piano roll installs its opener of one track's
// controller editor; false when none is installed or it could not open.
using AutomationEditorOpener = bool (*)(CTunemillDoc* doc, int trackNumber, int controller, int channel);
void SetAutomationEditorOpener(AutomationEditorOpener opener);
bool OpenAutomationEditorView(CTunemillDoc* doc, int trackNumber, int controller, int channel);
// A minimised frame is restored; the active frame of a single view closes; else it is activated.
CAppView* ToggleOrActivateView(CAppView* view);
// The first view of the factory other than skip, from the top of the stacking order.
CAppView* FindOtherViewOfFactory(CAppViewFactory* factory, CAppView* skip);

// The main window's MDI area; none before the main window exists.
QMdiArea* GetAppMdiArea();
