// Lines about the song views for checks from outside the program, written into the program's
// trace through the view host: where a view's tool-bar buttons and panes lie on the screen.
// Nothing is formatted without a trace.
#pragma once

#include <utility>
#include <vector>

class QAction;
class QToolBar;
class QWidget;

// "view button ID X Y W H" for each button of the bar, by its command id, in screen pixels.
void TraceToolBarButtons(const QToolBar* bar, const std::vector<std::pair<int, QAction*>>& buttons);
// "view pane NAME X Y W H" of a visible widget, in screen pixels.
void TraceViewPane(const char* name, const QWidget* pane);
// "view frame ID X Y W H in X Y W H": where a view frame just opened by its command lies, and the
// client of the area it is in, in screen pixels.
void TraceViewFrame(int id, const QWidget* frame, const QWidget* client);
