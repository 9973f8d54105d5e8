// The panels' in-place value editor with real keys and clicks: the keys that end it and what they
// report, a multi-line text's pilcrow, blank and hyphen, steps and their beeps, refused texts
// (kept open after a key, dropped after a click on the window), one edit at a time, and the
// first key of an edit.
#include "PanelDialogKit.h"

#include "panels/dialogs/FieldEditInPlace.h"
#include "panels/dialogs/FieldValue.h"
#include "ui/PropEditCtrl.h"

#include <QMouseEvent>

namespace {

// The window an edit runs over; it counts the presses it gets.
class CPressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Constructed before the fixture's window.
struct CAppFirst {
    CAppFirst() { CUiApp::Ensure(); }
};

class PanelFieldEditInPlaceTest : public ::testing::Test, private CAppFirst {
protected:
    void SetUp() override
    {
        SetBeepHook([this] { ++beeps; });
        window.resize(240, 80);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { SetBeepHook({}); }

    QLineEdit* Box() { return window.findChild<QLineEdit*>(); }

    // Runs the edit over (10, 10, 120 x 22) while the steps are played one after another from
    // its loop; a step gets the edit box.
    template <class T>
    bool Run(int kind, T* value, int lo, int hi, std::vector<std::function<void(QLineEdit*)>> steps,
             int firstChar = 0)
    {
        QObject context;  // drops steps still queued when the edit is over
        size_t next = 0;
        std::function<void()> play = [&] {
            if (next >= steps.size())
                return;
            steps[next++](Box());
            QTimer::singleShot(0, &context, play);
        };
        QTimer::singleShot(0, &context, play);
        endKey = -1;
        return EditFieldInPlace(&window, nullptr, 10, 10, 120, 22, kind, value, lo, hi, kFieldEditBorder, firstChar,
                                &endKey);
    }

    static std::function<void(QLineEdit*)> Type(const QString& text)
    {
        return [text](QLineEdit* e) {
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClicks(e, text);
        };
    }
    static std::function<void(QLineEdit*)> Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [key, mods](QLineEdit* e) { QTest::keyClick(e, key, mods); };
    }

    CPressCounter window;
    int beeps = 0;
    int endKey = -1;
};

} // namespace

TEST_F(PanelFieldEditInPlaceTest, EndingKeysAcceptAndAreReportedEscapeCancels)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int endKey;
        bool accepted;
    } cases[] = {{Qt::Key_Return, Qt::NoModifier, kFieldEndEnter, true},
                 {Qt::Key_Tab, Qt::NoModifier, kFieldEndTab, true},
                 {Qt::Key_Up, Qt::NoModifier, kFieldEndUp, true},
                 {Qt::Key_Down, Qt::NoModifier, kFieldEndDown, true},
                 {Qt::Key_Return, Qt::ControlModifier, kFieldEndCtrlEnter, true},
                 {Qt::Key_Escape, Qt::NoModifier, kFieldEndEscape, false}};
    for (const auto& c : cases) {
        int32_t v = 5;
        EXPECT_EQ(Run(kFieldInt, &v, 0, 10, {Type("8"), Key(c.key, c.mods)}), c.accepted) << c.endKey;
        EXPECT_EQ(endKey, c.endKey);
        EXPECT_EQ(v, c.accepted ? 8 : 5);
        EXPECT_EQ(Box(), nullptr);
    }
}

TEST_F(PanelFieldEditInPlaceTest, LeftEndsWhenTheSelectionStartsAtZeroRightAtTheEnd)
{
    // The whole text is selected when the edit opens: Left ends at once, Right moves the caret.
    int32_t v = 42;
    EXPECT_TRUE(Run(kFieldInt, &v, 0, 100, {Key(Qt::Key_Left)}));
    EXPECT_EQ(endKey, kFieldEndLeft);

    int caretAfterRight = -1;
    EXPECT_TRUE(Run(kFieldInt, &v, 0, 100,
                    {Key(Qt::Key_Right), [&](QLineEdit* e) { caretAfterRight = e->cursorPosition(); },
                     Key(Qt::Key_Left), Key(Qt::Key_Right), Key(Qt::Key_Right)}));
    EXPECT_EQ(caretAfterRight, 2);
    EXPECT_EQ(endKey, kFieldEndRight);
    EXPECT_EQ(v, 42);
}

TEST_F(PanelFieldEditInPlaceTest, AMultiLineTextTakesPilcrowsAndEndsAtABlankOrAfterAHyphen)
{
    std::string text = "one\ntwo";
    QString shown;
    EXPECT_TRUE(Run(kFieldMultiLine, &text, 0, 64,
                    {[&](QLineEdit* e) { shown = e->text(); }, Key(Qt::Key_End), Key(Qt::Key_Return, Qt::ControlModifier),
                     [](QLineEdit* e) { QTest::keyClicks(e, "a+b"); }, Key(Qt::Key_Space)}));
    EXPECT_EQ(shown, QStringLiteral("one\u00B6two"));
    EXPECT_EQ(endKey, ' ');
    EXPECT_EQ(text, "one\ntwo\na+b");  // the blank is not typed

    EXPECT_TRUE(Run(kFieldMultiLine, &text, 0, 64, {Type("well"), [](QLineEdit* e) { QTest::keyClicks(e, "-"); }}));
    EXPECT_EQ(endKey, '-');
    EXPECT_EQ(text, "well-");

    // Elsewhere Ctrl+Enter ends the edit, and the buffer's size bounds the text.
    std::string plain = "x";
    EXPECT_TRUE(Run(kFieldText, &plain, 0, 5, {Type("abcdefgh"), Key(Qt::Key_Return, Qt::ControlModifier)}));
    EXPECT_EQ(endKey, kFieldEndCtrlEnter);
    EXPECT_EQ(plain, "abcd");
}

TEST_F(PanelFieldEditInPlaceTest, StepsFollowTheKindAndBeepWhereTheyCannot)
{
    struct Case {
        int kind;
        int32_t value;
        int lo, hi;
        std::vector<std::function<void(QLineEdit*)>> keys;
        const char* shown;  // null: the kind's text of expect
        int32_t expect;
        int beeps;
    };
    const Case cases[] = {
        {kFieldInt, 9, 0, 10, {Key(Qt::Key_Plus, Qt::KeypadModifier), Key(Qt::Key_Plus, Qt::KeypadModifier)}, "10", 0, 0},
        {kFieldInt, 30, 0, 100, {Key(Qt::Key_BracketLeft)}, "20", 0, 0},
        // A pitch above 115 takes no octave up; + still steps.
        {kFieldPitch, 120, 0, 0, {Key(Qt::Key_BracketRight)}, nullptr, 120, 0},
        {kFieldPitch, 120, 0, 0, {Key(Qt::Key_Plus, Qt::KeypadModifier)}, nullptr, 121, 0},
        {kFieldInt, 5, 0, 10, {Type("99"), Key(Qt::Key_Plus, Qt::KeypadModifier)}, "99", 0, 1},
        // The main keyboard's - types the sign where the kind takes it and is dropped elsewhere.
        {kFieldInt, 5, -10, 10, {Type("-3")}, "-3", 0, 0},
        {kFieldUnsigned, 5, 0, 10, {Type("-3")}, "3", 0, 0},
    };
    for (const Case& c : cases) {
        beeps = 0;
        int32_t v = c.value;
        QString shown;
        std::vector<std::function<void(QLineEdit*)>> steps = c.keys;
        steps.push_back([&](QLineEdit* e) { shown = e->text(); });
        steps.push_back(Key(Qt::Key_Escape));
        Run(c.kind, &v, c.lo, c.hi, steps);
        std::string expected = c.shown ? c.shown : "";
        if (!c.shown)
            FormatFieldValue(c.expect, c.kind, expected, c.lo);
        EXPECT_EQ(shown.toStdString(), expected) << "kind " << c.kind << " from " << c.value;
        EXPECT_EQ(beeps, c.beeps) << "kind " << c.kind << " from " << c.value;
    }

    // Texts do not step: ] in a text beeps and types nothing.
    beeps = 0;
    std::string text = "ab";
    EXPECT_TRUE(Run(kFieldText, &text, 0, 16, {Key(Qt::Key_End), Key(Qt::Key_BracketRight), Key(Qt::Key_Return)}));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(beeps, 1);
}

TEST_F(PanelFieldEditInPlaceTest, ARefusedTextStaysOpenAfterAKeyAndIsDroppedAfterAClickOnTheWindow)
{
    int32_t v = 5;
    bool selectedAfterRefusal = false;
    EXPECT_TRUE(Run(kFieldInt, &v, 0, 10,
                    {Type("11"), Key(Qt::Key_Return),
                     [&](QLineEdit* e) { selectedAfterRefusal = e->selectedText() == QStringLiteral("11"); },
                     Type("7"), Key(Qt::Key_Tab)}));
    EXPECT_TRUE(selectedAfterRefusal);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(endKey, kFieldEndTab);
    EXPECT_EQ(v, 7);

    // A click on the window under the box accepts a good text, and the window gets the click after.
    EXPECT_TRUE(Run(kFieldInt, &v, 0, 10, {Type("3"), [this](QLineEdit*) { QTest::mouseClick(&window, Qt::LeftButton, {}, {200, 60}); }}));
    EXPECT_EQ(v, 3);
    EXPECT_EQ(endKey, 0);
    EXPECT_EQ(window.presses, 0);
    QApplication::processEvents();
    EXPECT_EQ(window.presses, 1);

    // A bad one is dropped.
    beeps = 0;
    EXPECT_FALSE(Run(kFieldInt, &v, 0, 10, {Type("99"), [this](QLineEdit*) { QTest::mouseClick(&window, Qt::LeftButton, {}, {200, 60}); }}));
    EXPECT_EQ(v, 3);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(PanelFieldEditInPlaceTest, OneEditAtATimeAndCancellingEndsIt)
{
    int32_t v = 4;
    int32_t inner = 1;
    bool nested = true;
    bool running = false;
    EXPECT_FALSE(Run(kFieldInt, &v, 0, 10,
                     {Type("6"),
                      [&](QLineEdit*) {
                          running = IsFieldEditInPlaceRunning();
                          nested = EditFieldInPlace(&window, nullptr, 0, 40, 50, 20, kFieldInt, &inner, 0, 10, 0, 0, nullptr);
                      },
                      [](QLineEdit*) { CancelFieldEditInPlace(); }}));
    EXPECT_TRUE(running);
    EXPECT_FALSE(nested);
    EXPECT_EQ(v, 4);
    EXPECT_FALSE(IsFieldEditInPlaceRunning());

    // The focus going elsewhere cancels too.
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 50, 60, 20);
    other->show();
    EXPECT_FALSE(Run(kFieldInt, &v, 0, 10, {Type("6"), [other](QLineEdit*) { other->setFocus(); }}));
    EXPECT_EQ(v, 4);
    delete other;
}

TEST_F(PanelFieldEditInPlaceTest, TheFirstKeyReplacesTheTextWhenTheKindTakesIt)
{
    int32_t v = 42;
    QString shown;
    auto look = [&](QLineEdit* e) { shown = e->text(); };
    EXPECT_TRUE(Run(kFieldInt, &v, 0, 100, {look, Key(Qt::Key_Return)}, '7'));
    EXPECT_EQ(shown, QStringLiteral("7"));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(Run(kFieldInt, &v, 0, 100, {look, Key(Qt::Key_Return)}, 'x'));
    EXPECT_EQ(shown, QStringLiteral("7"));

    // Kinds without a text form, and a value of the wrong type, open nothing.
    int32_t track = 0;
    std::string text;
    EXPECT_FALSE(Run(kFieldTrack, &track, 0, 0, {}));
    EXPECT_FALSE(Run(kFieldInt, &text, 0, 10, {}));
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(PanelFieldEditInPlaceTest, SystemExclusiveBytesAndTheirWarning)
{
    CCaughtBoxes boxes;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Run(kFieldSysx, &bytes, 0, 32,
                    {Type("F0 41 F7 F0 42 F7"), Key(Qt::Key_Return), Type("43 10 4C"), Key(Qt::Key_Return)}));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], kSysxMsgOneMessage);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0xF7}));
}

TEST_F(PanelFieldEditInPlaceTest, APitchShowsTheNotePlayedWhileItIsEdited)
{
    int played = -1;
    int resets = 0;
    CPropEditCtrl::SetLastNoteSource([&](bool reset) {
        const int n = played;
        if (reset) {
            played = -1;
            ++resets;
        }
        return n;
    });
    int32_t v = 60;
    QString shown;
    EXPECT_TRUE(Run(kFieldPitch, &v, 1, 0,
                    {[&](QLineEdit* e) {
                         played = 63;
                         QTest::qWait(450);
                         shown = e->text();
                         SaveDialogPicture(&window, "field-edit-in-place");
                     },
                     Key(Qt::Key_Return)}));
    CPropEditCtrl::SetLastNoteSource({});
    EXPECT_EQ(shown, QStringLiteral("D#5"));
    EXPECT_EQ(v & 0xFF, 63);
    EXPECT_GE(resets, 2);  // once when the edit starts, once for the note taken
}
