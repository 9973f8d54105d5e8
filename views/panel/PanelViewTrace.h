// Lines about the panel view for checks from outside the program, written into the program's
// trace through the view host: the strips a view shows and its modes, where its widgets and strip
// buttons lie on the screen, the values the user's moves give widgets, the recorded passes and
// the undo step they become. Nothing is formatted without a trace.
#pragma once

class CPanelView;

bool IsPanelTraced();
void PanelTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "panel view strips N record R update U", one "panel strip TRACK TITLE" per cluster of the
// root, "panel geometry TRACK NAME X Y W H" per widget with a value text (its name) and per
// cluster ("strip"), and "panel geometry button ID X Y W H" per strip button that shows (the insert
// buttons by their kinds' command ids), in screen pixels.
void TracePanelView(const CPanelView& view);
// "panel copy SIZE SHA256" of the panel image on the clipboard.
void TracePanelClipboard();
