// Key names in menu texts: the bound key first, then the accelerators no binding takes over.
#include "app/MenuKeyNames.h"
#include "document/KeyBindings.h"
#include "platform/ui/UiApp.h"
#include "resources/CommandIds.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

// SetSlot takes a binding code built from the command's index in CKeyBindings, so the id can't be
// passed to it directly.
BindingCode Cmd(int id) { return MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(id))); }
// From slot 26 on, each function key has three slots: 26 + 3 * (F number - 1) + modifier, where 1
// is Ctrl and 2 is Shift. Shift+F2 is therefore slot 31, and Ctrl+F5 in the table below is 26 + 3
// * 4 + 1 = 39.
const int kShiftF2 = 26 + 3 * 1 + 2;
// The slots below 26 are Ctrl plus a letter, counted from A, so slot 1 is Ctrl+B.
const int kCtrlA = 0;

} // namespace

TEST(MenuKeyNames, BoundKeyComesFirstAndTakesOverTheSameAccelerator)
{
    CUiApp::Ensure();
    struct Case {
        const char* what;
        // Filled in the listed order, yet the lowest slot names the key: Redo put in slot 31 and
        // then in slot 1 shows Ctrl+B.
        std::vector<std::pair<int, int>> bound;  // slot, command
        const char* text;
        int id;
        const char* expected;
    } cases[] = {
        {"no bindings", {}, "&Redo\tCtrl+A", ID_EDIT_REDO, "&Redo\tCtrl+A"},
        {"binding and accelerator", {{kShiftF2, ID_EDIT_REDO}}, "&Redo\tCtrl+A", ID_EDIT_REDO,
         "&Redo\tShift+F2, Ctrl+A"},
        {"bound to its own accelerator: once", {{kCtrlA, ID_EDIT_REDO}}, "&Redo\tCtrl+A", ID_EDIT_REDO,
         "&Redo\tCtrl+A"},
        {"its key taken by another command", {{kCtrlA, ID_FILE_NEW_FROM_TEMPLATE}}, "&Redo\tCtrl+A", ID_EDIT_REDO,
         "&Redo"},
        {"a binding without an accelerator", {{26 + 3 * 4 + 1, ID_GO_SEARCH_NEXT}}, "Search Ne&xt", ID_GO_SEARCH_NEXT,
         "Search Ne&xt\tCtrl+F5"},
        {"the first slot of a command wins", {{kShiftF2, ID_EDIT_REDO}, {1, ID_EDIT_REDO}}, "&Redo", ID_EDIT_REDO,
         "&Redo\tCtrl+B"},
        {"a leading tab is text", {}, "\tOdd\tF3", ID_GO_SEARCH_NEXT, "\tOdd\tF3"},
    };
    for (const Case& c : cases) {
        // Fresh bindings for each case, or a slot set by one would change the keys expected in the
        // next.
        CKeyBindings bindings;
        for (auto [slot, id] : c.bound)
            bindings.SetSlot(slot, Cmd(id));
        EXPECT_EQ(MenuTextWithKeys(QString::fromUtf8(c.text), c.id, &bindings), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(MenuKeyNames, NamedKeysAndModifiersInTheirOrder)
{
    CUiApp::Ensure();
    // With FVIRTKEY the key is a virtual key code, without it a character.
    const struct { SAccelKey key; const char* name; } cases[] = {
        {{FVIRTKEY | FCONTROL | FALT | FSHIFT, VK_F1 + 4}, "Ctrl+Alt+Shift+F5"},
        {{FVIRTKEY, 0x21}, "PgUp"}, {{FVIRTKEY, 0x22}, "PgDn"}, {{FVIRTKEY | FSHIFT, 0x24}, "Shift+Home"},
        {{FVIRTKEY, 0x28}, "Down"}, {{FCONTROL, 'Q'}, "Ctrl+Q"}, {{0, '+'}, "+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccelKeyName(c.key), QString::fromUtf8(c.name));
}

TEST(MenuKeyNames, AnActionKeepsOnlyTheShortcutsNoSlotTakes)
{
    CUiApp::Ensure();
    CKeyBindings bindings;
    // One action serves both calls, so the second must also remove the shortcut the first one set.
    QAction action;
    ApplyMenuKeyNames(&action, ID_EDIT_REDO, &bindings);
    EXPECT_EQ(action.shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+A"))});
    // A slot with any action, even a file, owns its key.
    bindings.SetSlot(kCtrlA, MakeBindingCode(kBindLayoutFile, GlobalAddAtom("Mix")));
    ApplyMenuKeyNames(&action, ID_EDIT_REDO, &bindings);
    EXPECT_TRUE(action.shortcuts().isEmpty());
    EXPECT_EQ(action.text(), QStringLiteral("&Redo\tCtrl+A"));  // a file binding runs no command
}
