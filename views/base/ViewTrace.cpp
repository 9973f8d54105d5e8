/*
 * Each of the three trace calls first asks TracingHost for a host and returns at once without one,
 * then turns widget corners into global coordinates and hands formatted lines to that host.
 * Tool-bar buttons and panes share TraceRect, while a view frame builds its own longer line. No
 * state is kept between calls.
 */
#include "views/base/ViewTrace.h"

#include "views/base/ViewHost.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include <cstdio>

namespace {

IViewHost* TracingHost()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host && host->IsTracing() ? host : nullptr;
}

void TraceRect(IViewHost* host, const char* what, const QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    // A what of at most 95 characters, the leading word with its space, and four numbers of up to
    // 11 characters with a space each need 148, so 160 is enough.
    char line[160];
    std::snprintf(line, sizeof line, "view %s %d %d %d %d", what, at.x(), at.y(), w->width(), w->height());
    host->TraceLine(line);
}

} // namespace

void TraceToolBarButtons(const QToolBar* bar, const std::vector<std::pair<int, QAction*>>& buttons)
{
    IViewHost* host = TracingHost();
    if (!host || !bar || !bar->isVisible())
        return;
    // An action without a widget on this bar gives null and is skipped, as is a hidden button.
    for (const auto& [id, action] : buttons)
        if (const QWidget* button = bar->widgetForAction(action); button && button->isVisible()) {
            char what[32];
            std::snprintf(what, sizeof what, "button %d", id);
            TraceRect(host, what, button);
        }
}

void TraceViewPane(const char* name, const QWidget* pane)
{
    IViewHost* host = TracingHost();
    if (!host || !pane || !pane->isVisible())
        return;
    char what[96];
    std::snprintf(what, sizeof what, "pane %s", name);
    TraceRect(host, what, pane);
}

void TraceViewFrame(int id, const QWidget* frame, const QWidget* client)
{
    IViewHost* host = TracingHost();
    if (!host || !frame || !client)
        return;
    const QPoint at = frame->mapToGlobal(QPoint(0, 0)), in = client->mapToGlobal(QPoint(0, 0));
    char line[200];
    std::snprintf(line, sizeof line, "view frame %d %d %d %d %d in %d %d %d %d", id, at.x(), at.y(), frame->width(),
                  frame->height(), in.x(), in.y(), client->width(), client->height());
    host->TraceLine(line);
}
