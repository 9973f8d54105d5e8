// Lyrics and expressions typed in place with the draw tool, with real mouse and key events: a
// verse typed syllable by syllable (the hyphen and Space walking on, a chord getting one lyric,
// Tab at the last note beeping, Esc keeping what was stored, Shift+Tab walking back, an emptied
// lyric removed), expressions taking spaces and walking between themselves, a long lyric from a
// file kept whole, the new text's limit, and what was typed read back from the saved files.
#include "StaffViewFixture.h"

#include "document/DocFile.h"
#include "editing/UndoHistory.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "song/Stream.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"
#include "views/staff/StaffTool.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// What one box of an entry showed, and what the test typed into it.
struct EntryBox {
    QRect geometry;
    std::string shown;
};
using BoxKeys = std::function<bool(QLineEdit*)>;

class StaffTextEntryTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        SetBeepHook(nullptr);
        StaffViewFixture::TearDown();
    }

    // A new song with one track and the staff view on it, the draw tool current.
    void OpenEmpty()
    {
        ASSERT_TRUE(OpenDocument(std::string()));
        T = doc->GetSong()->GetTimebase();
        CTrack* track = doc->EnsureTrackWithStream(0);
        ASSERT_TRUE(track);
        clip = track->GetStreams().GetAt(0);
        doc->SetCurrentTrack(0);
        OpenView();
    }
    void OpenView()
    {
        frame = OpenStaff();
        ASSERT_TRUE(frame);
        view = frame->GetStaffView();
        view->setFocus();
        ASSERT_TRUE(view->GetTool() && view->GetTool()->IsDrawTool());
    }
    void AddEvent(int type, int32_t time, int key = 60, const char* text = nullptr)
    {
        CEvent e;
        e.Init(type, time);
        if (type == CEvent::Note) {
            e.SetKey(key);
            e.SetVelocity(90);
            e.SetDuration(T / 2);
        } else {
            e.SetText(text);
        }
        ASSERT_TRUE(clip->InsertEvents(clip->FindTime(time), e, 1));
    }
    void Changed()
    {
        doc->NotifyViews(nullptr, hintTrackReplaced, 0);
        view->repaint();
    }
    // A client point where the draw tool's hit test answers the kind at the time, or (-1, -1).
    QPoint Find(int kind, int32_t time, bool objects = false)
    {
        for (int x = 0; x < view->width(); ++x)
            for (int y = 0; y < view->height(); y += 2) {
                StaffHit hit;
                if (view->HitTest({x, y}, hit, objects, false, true) == kind && hit.event.GetTime() == time)
                    return {x, y};
            }
        ADD_FAILURE() << "no place of kind " << kind << " at " << time;
        return {-1, -1};
    }
    // The texts of the kind on the first track, in time order: "time:text".
    std::vector<std::string> Texts(int type) const
    {
        std::vector<std::string> out;
        CTrack* track = doc->GetSong()->GetTrack(0);
        const auto& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i) {
                int32_t t = 0;
                const CEvent* e = clips.GetAt(c)->GetEventPtr(i, &t);
                if (e->GetType() == type)
                    out.push_back(std::to_string(t) + ":" + (e->GetText() ? e->GetText() : ""));
            }
        std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        });
        return out;
    }
    int Steps() const { return doc->GetUndoHistory().GetCount(); }
    // The texts of the kind come back the same from the song saved as a project and opened
    // again through the loader.
    void ExpectKeptThroughAProject(int type)
    {
        const std::string saved = home.Path() + "/typed.sqp";
        ASSERT_TRUE(OnSaveDocument(*doc, saved));
        const std::vector<std::string> typed = Texts(type);
        ASSERT_TRUE(OpenDocument(saved));
        EXPECT_EQ(Texts(type), typed);
    }

    // Clicks at pt and plays the keys into the boxes the entry opens, one function a box, in
    // order; the boxes seen come back. A box's function is called again on the same box until it
    // answers true (a refused text keeps its box). A box left over is cancelled with Esc.
    std::vector<EntryBox> Type(QPoint pt, std::vector<BoxKeys> keys)
    {
        std::vector<EntryBox> seen;
        QPointer<QLineEdit> current;
        bool done = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QLineEdit* edit = view->findChild<QLineEdit*>();
            if (!edit || !edit->isVisible())
                return;
            if (edit != current.data()) {
                current = edit;
                done = false;
                seen.push_back({edit->geometry(), edit->text().toStdString()});
            }
            if (done)
                return;
            if (seen.size() <= keys.size()) {
                done = keys[seen.size() - 1](edit);
            } else {
                QTest::keyClick(edit, Qt::Key_Escape);
                done = true;
            }
        });
        timer.start();
        SendMouse(view, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
        timer.stop();
        QApplication::processEvents();
        return seen;
    }
    // Types the characters, then the key that ends the box.
    static BoxKeys Keys(const char* text, Qt::Key end, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [text, end, mods](QLineEdit* e) {
            if (*text)
                QTest::keyClicks(e, QString::fromUtf8(text));
            QTest::keyClick(e, end, mods);
            return true;
        };
    }
    // Types at the end of the text shown (which opens selected).
    static BoxKeys Append(const char* text, Qt::Key end)
    {
        return [text, end](QLineEdit* e) {
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClicks(e, QString::fromUtf8(text));
            QTest::keyClick(e, end);
            return true;
        };
    }
    // Clears the box first.
    static BoxKeys Replace(const char* text, Qt::Key end, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [text, end, mods](QLineEdit* e) {
            e->clear();
            if (*text)
                QTest::keyClicks(e, QString::fromUtf8(text));
            QTest::keyClick(e, end, mods);
            return true;
        };
    }
    // A symbol's own place: the press puts the pointer onto it, and the release comes there.
    QPoint Symbol(int kind, int32_t time)
    {
        const QPoint found = Find(kind, time, true);
        StaffHit hit;
        view->HitTest(found, hit, true, false, true);
        return {hit.x, found.y()};
    }
    int BoxLeftAt(int32_t time, int units)
    {
        const int U = view->GetLayout()->GetMetrics().headWidth;
        return view->TimeToClientX(time, false) - units * U;
    }

    int T = 120;
    int beeps = 0;
    CStream* clip = nullptr;
    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;
};

// A verse typed syllable by syllable: "hel" and the hyphen store "hel-" and open the box at the
// next note at once; "lo" and Space store "lo"; the chord (and the grace note within a gap of it)
// gets one lyric; Tab at the last note beeps and keeps the box there; Esc there leaves the lyric
// as it was and the earlier ones stored. Each stored syllable is one undo step.
TEST_F(StaffTextEntryTest, AVerseIsTypedSyllableBySyllable)
{
    OpenEmpty();
    AddEvent(CEvent::Note, 0, 60);
    AddEvent(CEvent::Note, T, 62);
    AddEvent(CEvent::Note, 2 * T, 64);
    AddEvent(CEvent::Note, 2 * T, 67);
    AddEvent(CEvent::Note, 2 * T + 2, 72); // within a gap of the chord
    AddEvent(CEvent::Note, 3 * T, 65);
    Changed();
    view->RunIfEnabled(ID_STAFF_LYRIC);
    const BoxKeys lo = [this](QLineEdit* e) {
        QTest::keyClicks(e, QStringLiteral("lo"));
        Grab(frame, "lyric_entry_box.png"); // the box on the lyric line, the caret over it
        QTest::keyClick(e, Qt::Key_Space);
        return true;
    };
    const std::vector<EntryBox> boxes = Type(Find(HitLyricPlace, 0), {Keys("hel", Qt::Key_Minus), lo,
                                                                      Keys("la", Qt::Key_Tab), Keys("di", Qt::Key_Tab),
                                                                      Keys("XX", Qt::Key_Escape)});
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(Texts(CEvent::Lyric), (std::vector<std::string>{"0:hel-", std::to_string(T) + ":lo",
                                                              std::to_string(2 * T) + ":la", std::to_string(3 * T) + ":di"}));
    EXPECT_EQ(Steps(), 4);
    EXPECT_EQ(beeps, 1);
    // Each box on the lyric line under its note (the first clamped to the client's left); the
    // box after the beep is the last note's again, showing its lyric.
    EXPECT_EQ(boxes[1].geometry.left(), BoxLeftAt(T, 4));
    EXPECT_EQ(boxes[2].geometry.left(), BoxLeftAt(2 * T, 4));
    EXPECT_EQ(boxes[3].geometry.left(), BoxLeftAt(3 * T, 4));
    EXPECT_EQ(boxes[4].geometry, boxes[3].geometry);
    EXPECT_EQ(boxes[4].shown, "di");
    EXPECT_EQ(boxes[0].geometry.width(), 8 * view->GetLayout()->GetMetrics().headWidth);
    for (const EntryBox& b : boxes)
        EXPECT_EQ(b.geometry.top(), boxes[0].geometry.top());
    EXPECT_EQ(boxes[0].shown, "");
    EXPECT_EQ(view->GetEntryCaret().x(), INT32_MIN); // the caret went with the box
    Grab(frame, "lyrics_typed.png");

    // Back with Shift+Tab from the last lyric: the same text again is no step; emptied "lo" and
    // Space removes it (one step) and walks on to the chord's lyric.
    const int before = Steps();
    const std::vector<EntryBox> back =
        Type(Symbol(HitLyric, 3 * T), {Keys("", Qt::Key_Tab, Qt::ShiftModifier), Keys("", Qt::Key_Backtab),
                                           Replace("", Qt::Key_Space), Keys("", Qt::Key_Return)});
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].shown, "di");
    EXPECT_EQ(back[1].shown, "la");
    EXPECT_EQ(back[2].shown, "lo");
    EXPECT_EQ(back[3].shown, "la");
    EXPECT_EQ(Texts(CEvent::Lyric), (std::vector<std::string>{"0:hel-", std::to_string(2 * T) + ":la",
                                                              std::to_string(3 * T) + ":di"}));
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Texts(CEvent::Lyric).size(), 4u);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());

    // What was typed is the song's.
    ExpectKeptThroughAProject(CEvent::Lyric);
}

// Expressions: Space and the hyphen are typed into the text; Tab walks to the next expression
// and Shift+Tab back, beeping where there is none; a new expression goes at the clicked time.
TEST_F(StaffTextEntryTest, ExpressionsTakeSpacesAndWalkBetweenExpressions)
{
    OpenEmpty();
    AddEvent(CEvent::Note, 0, 60);
    AddEvent(CEvent::Expression, 4 * T, 0, "dolce");
    Changed();
    view->RunIfEnabled(ID_STAFF_EXPRESSION);
    const std::vector<EntryBox> boxes =
        Type(Find(HitExpressionPlace, T), {Keys("poco a poco cresc-", Qt::Key_Tab), Append(" e", Qt::Key_Tab),
                                           Keys("", Qt::Key_Tab, Qt::ShiftModifier), Keys("", Qt::Key_Return)});
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1].shown, "dolce");
    EXPECT_EQ(boxes[2].shown, "dolce e"); // no expression later: a beep, the same one again
    EXPECT_EQ(boxes[3].shown, "poco a poco cresc-");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Texts(CEvent::Expression), (std::vector<std::string>{std::to_string(T) + ":poco a poco cresc-",
                                                                   std::to_string(4 * T) + ":dolce e"}));
    EXPECT_EQ(Steps(), 2);
    const int U = view->GetLayout()->GetMetrics().headWidth;
    EXPECT_EQ(boxes[0].geometry.width(), 10 * U);
    EXPECT_EQ(boxes[1].geometry.left(), BoxLeftAt(4 * T, 5));
    Grab(frame, "expressions_typed.png");

    ExpectKeptThroughAProject(CEvent::Expression);
}

// A lyric of 40 characters from a file python3-mido wrote opens whole; left as it is, it stays
// whole and no step is made; changed, it is stored whole. A new lyric is refused past 31
// characters (a beep, the box stays) and taken at 31. Saved as MIDI, mido reads the lyrics.
TEST_F(StaffTextEntryTest, ALongLyricFromAFileIsEditedWhole)
{
    const std::string made = home.Path() + "/long.mid", saved = home.Path() + "/long-saved.mid";
    const std::string script = "/usr/bin/python3 " + hd::test::SourcePath("tests/views/staff/staff_song.py") + " ";
    Run(script + "lyrics " + made + " 2>/dev/null");
    if (!QFile::exists(QString::fromStdString(made)))
        GTEST_SKIP() << "python3-mido is missing";
    ASSERT_TRUE(OpenDocument(made));
    T = doc->GetSong()->GetTimebase();
    int track = -1;
    for (int i = 0; i < 64 && track < 0; ++i)
        if (CTrack* t = doc->GetSong()->GetTrack(i); t && t->GetEventCount() > 0)
            track = i;
    ASSERT_GE(track, 0);
    doc->SetCurrentTrack(track);
    OpenView();
    view->RunIfEnabled(ID_STAFF_LYRIC);
    const std::string verses = "verse1:Gloria,verse2:Hosanna,verse3:Amen";
    ASSERT_EQ(verses.size(), 40u);
    auto lyricAt = [&](int32_t time) {
        const auto& clips = doc->GetSong()->GetTrack(track)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i) {
                int32_t t = 0;
                const CEvent* e = clips.GetAt(c)->GetEventPtr(i, &t);
                if (e->GetType() == CEvent::Lyric && t == time)
                    return std::string(e->GetText() ? e->GetText() : "");
            }
        return std::string("(none)");
    };
    ASSERT_EQ(lyricAt(T), verses);

    std::vector<EntryBox> boxes = Type(Symbol(HitLyric, T), {Keys("", Qt::Key_Return)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].shown, verses);
    EXPECT_EQ(lyricAt(T), verses);
    EXPECT_EQ(Steps(), 0);

    boxes = Type(Symbol(HitLyric, T), {[](QLineEdit* e) {
                     QTest::keyClick(e, Qt::Key_End);
                     QTest::keyClicks(e, QStringLiteral("!"));
                     QTest::keyClick(e, Qt::Key_Return);
                     return true;
                 }});
    EXPECT_EQ(lyricAt(T), verses + "!");
    EXPECT_EQ(Steps(), 1);

    // A new lyric at the second note: 32 characters are refused, 31 taken.
    const std::string longest(31, 'a');
    beeps = 0;
    bool typed = false;
    boxes = Type(Find(HitLyricPlace, 2 * T), {[&](QLineEdit* e) {
                     if (!typed) {
                         QTest::keyClicks(e, QString::fromStdString(longest + "a"));
                         QTest::keyClick(e, Qt::Key_Return);
                         typed = true;
                         return false;
                     }
                     if (!e->hasSelectedText())
                         return false; // refused: a beep, and the box again with its text selected
                     QTest::keyClick(e, Qt::Key_End);
                     QTest::keyClick(e, Qt::Key_Backspace);
                     QTest::keyClick(e, Qt::Key_Return);
                     return true;
                 }});
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(lyricAt(2 * T), longest);
    EXPECT_EQ(Steps(), 2);

    ASSERT_TRUE(OnSaveDocument(*doc, saved));
    // A word's end is written as its trailing blank.
    EXPECT_EQ(Run(script + "readlyrics " + saved), "480|" + verses + "! |\n960|" + longest + " |\n");
}

} // namespace
