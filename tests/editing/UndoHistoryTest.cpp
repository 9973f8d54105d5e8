/*
 * Checks the undo history with actions that change nothing but their own state, and the cleaning
 * of menu texts for command names. The history owns what is pushed to it and keeps a cursor
 * between the steps that can be undone and those that can be redone. A push drops the steps after
 * the cursor and then the oldest ones beyond the maximum. A counter of living actions shows that
 * dropped steps are really deleted, which the history's own count could not tell.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "editing/CommandText.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "platform/registry/Registry.h"
#include "support/TestHome.h"

namespace {

// Counts itself in alive from construction to destruction. With failUndo set, Undo refuses and
// leaves the state as done.
struct FakeAction : CUndoAction {
    explicit FakeAction(int* alive, bool failUndo = false) : alive(alive), failUndo(failUndo) { ++*alive; }
    ~FakeAction() override { --*alive; }
    const char* GetName() override { return "Fake"; }
    bool CanUndo() override { return state == undoStateDone; }
    bool CanRedo() override { return state == undoStateUndone; }
    bool Undo() override
    {
        if (failUndo)
            return false;
        state = undoStateUndone;
        return true;
    }
    bool Redo() override
    {
        state = undoStateDone;
        return true;
    }
    int* alive;
    bool failUndo;
    int state = undoStateDone;
};

// Settings are unloaded before and after each test, so a maximum stored by one test does not reach
// the next. The home member is built before SetUp and destroyed after TearDown.
class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { RegUnloadAll(); }
    void TearDown() override { RegUnloadAll(); }
    TestHome home;
};

} // namespace

TEST_F(UndoHistoryTest, MaximumComesFromTheSettingsAndTheDialogStoresIt)
{
    int alive = 0;
    {
        // With nothing stored the maximum is 128. The history reads the setting when it is
        // constructed, so a second one is made after the value 5 is written.
        CUndoHistory history;
        EXPECT_EQ(history.GetMaximum(), 128);
    }
    CRegKey("Undo", CRegKey::modeCreate).SetDword("MaxUndoSteps", 5);
    CUndoHistory history;
    EXPECT_EQ(history.GetMaximum(), 5);
    for (int i = 0; i < 6; ++i)
        history.Push(new FakeAction(&alive));
    EXPECT_EQ(history.GetCount(), 5);
    // The first argument is the new maximum, which is also written to the settings, and the second
    // asks for a clear.
    history.ApplyHistoryChoice(7, false, 0);
    EXPECT_EQ(CRegKey("Undo").GetDword("MaxUndoSteps", 0), 7u);
    history.ApplyHistoryChoice(7, true, 0); // a confirmed Clear empties it
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(alive, 0);
}

TEST(UndoHistory, PushDropsRedoTailAndOldest)
{
    int alive = 0;
    {
        CUndoHistory history(128);
        for (int i = 0; i < 128; ++i)
            history.Push(new FakeAction(&alive));
        EXPECT_EQ(history.GetCount(), 128);
        // Number 129 pushes out the oldest step. The count and cursor stay at 128, and so does the
        // number of living actions.
        history.Push(new FakeAction(&alive));
        EXPECT_EQ(history.GetCount(), 128);
        EXPECT_EQ(history.GetCursor(), 128);
        EXPECT_EQ(alive, 128);

        // Undo, undo, push: the two undone actions are gone and Redo is off.
        EXPECT_TRUE(history.Undo());
        EXPECT_TRUE(history.Undo());
        EXPECT_TRUE(history.CanRedo());
        history.Push(new FakeAction(&alive));
        // The two undone steps are dropped before the new one is added: 128 - 2 + 1 = 127.
        EXPECT_EQ(history.GetCount(), 127);
        EXPECT_FALSE(history.CanRedo());

        // Everything undone: a push replaces the whole tail.
        while (history.Undo()) {
        }
        EXPECT_EQ(history.GetCursor(), 0);
        history.Push(new FakeAction(&alive));
        EXPECT_EQ(history.GetCount(), 1);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(UndoHistory, FailingUndoKeepsCursorAndMenuTexts)
{
    // Declared before the history, so it still exists when the history deletes its actions and
    // they count themselves down.
    int alive = 0;
    CUndoHistory history(10);
    std::string text;
    history.GetUndoMenuText(text);
    EXPECT_EQ(text, "&Undo \tCtrl+Z");
    EXPECT_FALSE(history.CanUndo());
    history.GetRedoMenuText(text);
    EXPECT_EQ(text, "&Redo \tCtrl+A");

    history.Push(new FakeAction(&alive, true));
    EXPECT_FALSE(history.Undo());
    // A failed undo leaves the step before the cursor, so the menu goes on offering it by name.
    EXPECT_EQ(history.GetCursor(), 1);
    history.GetUndoMenuText(text);
    EXPECT_EQ(text, "&Undo Fake\tCtrl+Z");
}

// A maximum of 0 still keeps one step, so the latest change can be undone.
TEST(UndoHistory, MaximumZeroKeepsNewestOnly)
{
    int alive = 0;
    CUndoHistory history(0);
    history.Push(new FakeAction(&alive));
    history.Push(new FakeAction(&alive));
    EXPECT_EQ(history.GetCount(), 1);
    history.Clear();
    EXPECT_EQ(alive, 0);
}

TEST_F(UndoHistoryTest, DialogChoiceTrimsThenSteps)
{
    int alive = 0;
    CUndoHistory history(10);
    for (int i = 0; i < 10; ++i)
        history.Push(new FakeAction(&alive));
    std::vector<std::string> lines;
    history.GetHistoryLines(lines);
    // Ten steps and a closing line for the state before all of them.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.back(), "<start>");
    history.ApplyHistoryChoice(3, false, 3); // "<start>" of the trimmed list
    EXPECT_EQ(history.GetCount(), 3);
    EXPECT_EQ(history.GetCursor(), 0);
    EXPECT_EQ(alive, 3);
}

// Ampersands are removed, even a doubled one, the text ends at a tab or backspace, and trailing
// dots go.
TEST(CommandText, CleanMenuTextTable)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&Quantize...", "Quantize"},   {"Cu&t\tCtrl+X", "Cut"},     {"Fit to Ti&me...", "Fit to Time"},
        {"A&&B\bx", "AB"},              {"", ""},                     {"Tra&nspose...", "Transpose"},
    };
    for (auto& c : cases) {
        // The text is cleaned in place, so the literal is copied into a buffer that can be
        // written.
        char buffer[64];
        std::strcpy(buffer, c.in);
        CleanMenuText(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
    EXPECT_STREQ(GetCommandMenuText(ID_EDIT_FIT_TO_TIME), "Fit to Time");
    EXPECT_STREQ(GetCommandMenuText(ID_EDIT_CUT), "Cut");
    // An id without a menu text gives an empty string, not null.
    EXPECT_STREQ(GetCommandMenuText(1), "");
}

TEST(CommandText, LongTextIsCutAtCharacterBoundary)
{
    std::string text(126, 'a');
    text += "\xC3\xA9\xC3\xA9"; // two two-byte characters crossing the 127-byte limit
    char buffer[128];
    CopyTextCut(buffer, sizeof buffer, text.c_str());
    // Only one byte is left after the 126 letters, and half a character must not be kept, so the
    // text ends there.
    EXPECT_EQ(std::strlen(buffer), 126u);
}
