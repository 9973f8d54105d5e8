// The interactive runs of the filter, quantize, groove and search commands: each shows its page
// in a property sheet and, on OK, does the work. The document's menu handlers call these.
#pragma once

class CCmdGrooveQuantize;
class CCommand;
class CGenPropertyPage;
class CCmdInterpolate;
class CCmdQuantize;
class CSelection;
class CTunemillDoc;
class ISongDocument;
class QWidget;

// A command's page in a property sheet with the command's presets (the audio effects' pages) and,
// while no song plays, an Audition button that plays the command on the start of the selection
// and takes it back; true on OK.
bool RunCommandPageSheet(CCommand& command, CGenPropertyPage& page, CSelection* selection);
// Quantize's page; OK runs Do on the selection. playing: a song plays (no audition then).
bool RunQuantizeSheet(CCmdQuantize& command, CSelection* selection, CTunemillDoc* document, bool playing,
                      QWidget* parent);
// Groove Quantize's page; OK reads the chosen pattern (or makes it from the clipboard) and runs
// Do; without a pattern "Out of memory." is shown and nothing changes.
bool RunGrooveQuantizeSheet(CCmdGrooveQuantize& command, CSelection* selection, CTunemillDoc* document,
                            bool playing, QWidget* parent);
// Interpolate: the search page, then the replace page (whose Cancel returns to the search page).
bool RunInterpolateSheets(CCmdInterpolate& command, CSelection* selection, CTunemillDoc* document, QWidget* parent);
// Go > Search: the search page, then the search from Now.
bool RunSearchSheet(ISongDocument* document, CTunemillDoc* sheetDocument, QWidget* parent);
// Go > Search Next, asking before it starts again from the beginning.
bool RunSearchNext(ISongDocument* document, QWidget* parent);
// Edit > Select > By Time.
bool RunSelectByTime(ISongDocument* document, QWidget* parent);
// Edit > Select > By Filter: the selection's filter page; OK keeps the selected events that pass.
bool RunSelectByFilterSheet(ISongDocument* document, CTunemillDoc* sheetDocument, QWidget* parent);
