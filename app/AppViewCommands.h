// The song's view commands: each registered view kind's menu command opens (or toggles) its view
// for the active song, and Layouts... shows the Window Layouts dialog and applies the chosen
// layout. A view command without a registered kind has no handler and stays disabled.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/CmdTarget.h"

#include <functional>
#include <string>

class CAppViewCommands : public CCmdTarget {
public:
    static constexpr int kLayoutsCommand = ID_VIEW_LAYOUTS;

    static CAppViewCommands& Get();
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // What runs the Window Layouts dialog (tests answer it): the name chosen, or "" when cancelled.
    using LayoutsDialogHook = std::function<std::string()>;
    static void SetLayoutsDialogHook(LayoutsDialogHook hook);

private:
    void OnWindowLayouts();
};
