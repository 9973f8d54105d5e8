// The in-place cell editor: the keys that end it, refusals that keep it open or drop the text,
// clicks elsewhere, and the first character.
#include "WidgetTestApp.h"

#include "platform/ui/MessageBox.h"
#include "ui/CellPropEditCtrl.h"
#include "props/PropInt.h"
#include "props/PropLyric.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

namespace {

// A widget that counts the presses it gets.
class ClickCounter : public QWidget {
public:
    using QWidget::QWidget;
    // Never reset, so a test with two edits expects a running total: 1 after the first click
    // arrives, 2 after the second.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Constructed before the fixture's widgets.
struct AppFirst {
    // Base classes are built before members, so the application exists by the time m_view is
    // constructed; Qt aborts when a QWidget is made without one.
    AppFirst() { EnsureTestApp(); }
};

// Each test builds a property and a cell control, plays user input through Run, then checks the
// commit result, the ending key and the stored value.
class CellEditTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        SetBeepHook([this] { ++m_beeps; });
        m_view.resize(300, 100);
        // Owned by m_view as its child, and placed clear of the cell rectangle that Run uses, so a
        // click on it is a click outside the editor.
        m_other = new ClickCounter(&m_view);
        m_other->setGeometry(200, 50, 80, 40);
        m_view.show();
    }
    // The hook captures this fixture, so it has to go before the fixture does.
    void TearDown() override { SetBeepHook({}); }

    // Looked up afresh on each call, because the editor exists only during an edit; the result is
    // null when m_view holds none.
    QLineEdit* Editor() { return m_view.findChild<QLineEdit*>(); }

    // Runs the edit while the steps are played one after another from the event loop.
    bool Run(CCellPropEditCtrl& cell, std::vector<std::function<void(QLineEdit*)>> steps, int firstChar = 0)
    {
        QObject context;  // cancels steps still queued when the edit is over
        size_t next = 0;
        // Plays one step, then queues itself again, so events caused by a step can be handled
        // before the next one. It captures locals of Run by reference, which works because
        // EditInPlace returns only when the edit is over.
        std::function<void()> play = [&] {
            if (next >= steps.size())
                return;
            steps[next++](Editor());
            QTimer::singleShot(0, &context, play);
        };
        // Queued before the edit starts, since EditInPlace blocks in its own event loop and
        // nothing after it runs until the edit has ended.
        QTimer::singleShot(0, &context, play);
        return cell.EditInPlace(&m_view, CRect(10, 10, 110, 30), 0, firstChar, CCellPropEditCtrl::spinNone, nullptr, 77);
    }

    static void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // Sends a press alone, with no release, and delivers it before returning, so the event can
        // live on the stack.
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w, &e);
    }

    QWidget m_view;
    ClickCounter* m_other = nullptr;
    int m_beeps = 0;
};

TEST_F(CellEditTest, EndingKeysCommitAndAreReported)
{
    // The expected end keys are character or key codes: 13 for Return, 9 for Tab, 40 and 38 for
    // Down and Up. Ctrl+Return is told apart from Return by 10.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int endKey;
    } cases[] = {{Qt::Key_Return, Qt::NoModifier, 13}, {Qt::Key_Tab, Qt::NoModifier, 9},
                 {Qt::Key_Down, Qt::NoModifier, 40}, {Qt::Key_Up, Qt::NoModifier, 38},
                 {Qt::Key_Return, Qt::ControlModifier, 10}};
    for (const auto& c : cases) {
        // Starts again from 5 in each case, so finding 8 afterwards proves that this very key
        // committed the text.
        CPropInt p(5, 0, 10);
        CCellPropEditCtrl cell(nullptr, &p);
        const bool committed = Run(cell, {[](QLineEdit* e) { e->setText("8"); },
                                          [&](QLineEdit* e) { Key(e, c.key, c.mods); }});
        EXPECT_TRUE(committed) << c.endKey;
        EXPECT_EQ(cell.GetEndKey(), c.endKey);
        EXPECT_EQ(p.m_value, 8);
        EXPECT_EQ(Editor(), nullptr);
    }
}

TEST_F(CellEditTest, ArrowsEndOnlyAtTheEdgesOfTheText)
{
    CPropInt p(5, 0, 10);
    CCellPropEditCtrl cell(nullptr, &p);
    int cursorAfterLeft = -1;
    // With the cursor at 1 behind "7", the first Left only moves it to 0. The second finds it
    // already at the start and ends the edit with code 37.
    const bool committed = Run(cell, {[](QLineEdit* e) { e->setText("7"); e->setCursorPosition(1); },
                                      [&](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Left); cursorAfterLeft = e->cursorPosition(); },
                                      [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Left); }});
    EXPECT_EQ(cursorAfterLeft, 0);
    EXPECT_TRUE(committed);
    EXPECT_EQ(cell.GetEndKey(), 37);
    EXPECT_EQ(p.m_value, 7);

    // The cursor already stands at the end of the one-character text, so a single Right ends the
    // edit with 39.
    CCellPropEditCtrl right(nullptr, &p);
    EXPECT_TRUE(Run(right, {[](QLineEdit* e) { e->setText("9"); e->setCursorPosition(1); },
                            [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Right); }}));
    EXPECT_EQ(right.GetEndKey(), 39);
    EXPECT_EQ(p.m_value, 9);
}

TEST_F(CellEditTest, RefusedTextKeepsTheEditorOpenUntilItParses)
{
    CPropInt p(5, 0, 10);
    CCellPropEditCtrl cell(nullptr, &p);
    QString selectedAfterRefusal;
    bool stillOpen = false;
    // 11 lies outside 0 to 10, so the first Return beeps once and leaves the text selected for
    // retyping. The third step tests for null so that a closed editor fails an expectation instead
    // of crashing.
    const bool committed = Run(cell, {[](QLineEdit* e) { e->setText("11"); },
                                      [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); },
                                      [&](QLineEdit* e) { stillOpen = e != nullptr; if (e) selectedAfterRefusal = e->selectedText(); },
                                      [](QLineEdit* e) { e->setText("7"); QTest::keyClick(e, Qt::Key_Return); }});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(selectedAfterRefusal, "11");
    EXPECT_EQ(m_beeps, 1);
    EXPECT_TRUE(committed);
    EXPECT_EQ(p.m_value, 7);
}

TEST_F(CellEditTest, AClickElsewhereEndsTheEditAndStillArrives)
{
    CPropInt p(5, 0, 10);
    CCellPropEditCtrl cell(nullptr, &p);
    // Sent straight to the other widget from inside the edit's event loop, as a user's press there
    // would arrive.
    auto click = [this](QLineEdit*) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), m_other->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_other, &press);
    };
    // Text that does not parse: beep, nothing stored.
    EXPECT_FALSE(Run(cell, {[](QLineEdit* e) { e->setText("11"); }, click}));
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(p.m_value, 5);
    // The press that ended the edit has not reached the widget when Run returns; it comes through
    // the event loop afterwards, and exactly once.
    EXPECT_EQ(m_other->presses, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_other->presses, 1);

    // Text that parses is committed, with no ending key.
    CCellPropEditCtrl again(nullptr, &p);
    EXPECT_TRUE(Run(again, {[](QLineEdit* e) { e->setText("6"); }, click}));
    EXPECT_EQ(again.GetEndKey(), 0);
    EXPECT_EQ(p.m_value, 6);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_other->presses, 2);
}

TEST_F(CellEditTest, OnlyTheClosingOfItsOwnWindowEndsTheEdit)
{
    // Another window closing on its own (a splash screen's timer) leaves the edit open: Escape
    // still cancels what was typed.
    QWidget splash(nullptr, Qt::SplashScreen);
    splash.resize(50, 50);
    splash.show();
    CPropInt p(5, 0, 10);
    CCellPropEditCtrl cell(nullptr, &p);
    // Had the splash closing ended the edit, "7" would have been committed, as it is when m_view
    // closes below, and Run would have returned true.
    EXPECT_FALSE(Run(cell, {[](QLineEdit* e) { e->setText("7"); }, [&](QLineEdit*) { splash.close(); },
                            [](QLineEdit* e) { Key(e, Qt::Key_Escape); }}));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(p.m_value, 5);

    // The window that holds the editor closing ends it, keeping the text.
    CCellPropEditCtrl own(nullptr, &p);
    EXPECT_TRUE(Run(own, {[](QLineEdit* e) { e->setText("7"); }, [this](QLineEdit*) { m_view.close(); }}));
    EXPECT_EQ(own.GetEndKey(), 0);
    EXPECT_EQ(p.m_value, 7);
}

TEST_F(CellEditTest, EscapeCancelsAndARefusedFirstCharacterIsDropped)
{
    CPropInt p(5, 0, 10);
    CCellPropEditCtrl cell(nullptr, &p);
    QString shown, selected;
    // 'x' cannot start a number, so the editor opens with the old text "5", fully selected, as if
    // no character had been given.
    const bool committed = Run(cell, {[&](QLineEdit* e) { shown = e->text(); selected = e->selectedText(); },
                                      [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }},
                               'x');
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(selected, "5");
    EXPECT_FALSE(committed);

    // An accepted first character replaces the old text: the editor shows "3", not "53".
    CCellPropEditCtrl typed(nullptr, &p);
    EXPECT_TRUE(Run(typed, {[&](QLineEdit* e) { shown = e->text(); }, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }},
                    '3'));
    EXPECT_EQ(shown, "3");
    EXPECT_EQ(p.m_value, 3);
}

TEST_F(CellEditTest, LyricSyllablesEndAtSpaceAndHyphen)
{
    CPropLyric l("", 64);
    CCellPropEditCtrl cell(nullptr, &l);
    // Space ends the syllable and is not stored, whereas the hyphen below ends it and stays in the
    // text: "lu" becomes "lu-".
    EXPECT_TRUE(Run(cell, {[](QLineEdit* e) { e->setText("la"); e->end(false); }, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Space); }}));
    EXPECT_EQ(cell.GetEndKey(), ' ');
    EXPECT_EQ(l.m_text, "la");

    CCellPropEditCtrl hyphen(nullptr, &l);
    EXPECT_TRUE(Run(hyphen, {[](QLineEdit* e) { e->setText("lu"); e->end(false); }, [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Minus); }}));
    EXPECT_EQ(hyphen.GetEndKey(), '-');
    EXPECT_EQ(l.m_text, "lu-");

    // In a lyric Ctrl+Return breaks the line and the edit goes on, unlike the integer property,
    // where it commits with code 10. The plain Return then stores both lines.
    CCellPropEditCtrl twoLines(nullptr, &l);
    EXPECT_TRUE(Run(twoLines, {[](QLineEdit* e) { e->setText("a"); e->end(false); },
                               [](QLineEdit* e) { Key(e, Qt::Key_Return, Qt::ControlModifier); },
                               [](QLineEdit* e) { QTest::keyClicks(e, "b"); QTest::keyClick(e, Qt::Key_Return); }}));
    EXPECT_EQ(l.m_text, "a\nb");

    // Without syllable keys (a free text in a lyric property) Space and the hyphen are typed.
    CCellPropEditCtrl text(nullptr, &l);
    // Has to be set before the edit runs. The property still holds "a\nb" from the previous edit,
    // so the step clears the text before typing.
    text.SetSyllableKeys(false);
    EXPECT_TRUE(Run(text, {[](QLineEdit* e) { e->clear(); QTest::keyClicks(e, "poco a poco-"); QTest::keyClick(e, Qt::Key_Return); }}));
    EXPECT_EQ(text.GetEndKey(), 13);
    EXPECT_EQ(l.m_text, "poco a poco-");
}

// Shift pressed on its own (before a capital letter, or Shift+Tab) is the edit's: it neither ends
// the edit as a key pressed elsewhere nor is lost; Shift+Tab and Backtab end it as Tab with Shift.
TEST_F(CellEditTest, ShiftIsTheEditsAndShiftTabIsReported)
{
    // Qt commonly reports Shift+Tab as Backtab, so both forms are tried and both must give code 9
    // with the shift flag set.
    for (const Qt::Key back : {Qt::Key_Tab, Qt::Key_Backtab}) {
        CPropLyric l("", 64);
        CCellPropEditCtrl cell(nullptr, &l);
        // For a click with ShiftModifier QTest also sends a press of Shift itself ahead of the
        // key, which is the lone Shift this test is about.
        EXPECT_TRUE(Run(cell, {[](QLineEdit* e) { QTest::keyClick(e, 'A', Qt::ShiftModifier); },
                               [back](QLineEdit* e) { QTest::keyClick(e, back, Qt::ShiftModifier); }}));
        EXPECT_EQ(cell.GetEndKey(), 9);
        EXPECT_TRUE(cell.GetEndShift());
        EXPECT_EQ(l.m_text, "A");
        // A plain Tab on a new control shows that the shift flag comes from the ending key and is
        // not simply set for every Tab.
        CCellPropEditCtrl plain(nullptr, &l);
        EXPECT_TRUE(Run(plain, {[](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }}));
        EXPECT_FALSE(plain.GetEndShift());
    }
}

}  // namespace
