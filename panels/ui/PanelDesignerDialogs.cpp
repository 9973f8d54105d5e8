/*
 * Keeps one pointer to the installed designer dialogs, never null, so callers need no check; the
 * installer keeps ownership.
 */
#include "panels/ui/PanelDesignerDialogs.h"

namespace {
IPanelDesignerDialogs g_none;
IPanelDesignerDialogs* g_dialogs = &g_none;
} // namespace

IPanelDesignerDialogs& GetPanelDesignerDialogs()
{
    return *g_dialogs;
}

void SetPanelDesignerDialogs(IPanelDesignerDialogs* dialogs)
{
    g_dialogs = dialogs ? dialogs : &g_none;
}
