// The lyrics view in the program: opened from View > Lyrics on a track of notes, typed into and
// written back after the pause as one undo step, highlighted at Now with the play marker, its
// keys, fonts, state, hints, track picker, hyphenation (against python3-pyphen on the same
// dictionary) and printing into a PDF read back by pdftotext. Pictures go to
// build/test/test-output/auxviews.
#include "support/TestPlayTransport.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"
#include "editing/UndoRecording.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "settings/RegKey.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "ui/print/PrintJob.h"
#include "views/aux/LyricsHyphenator.h"
#include "views/aux/LyricsView.h"
#include "views/aux/LyricsViewEdit.h"
#include "views/aux/LyricsViewFactory.h"
#include "views/base/AppViews.h"
#include "views/track/TrackViewFactory.h"
#include "support/TrackEvents.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QScrollBar>

#include <optional>
#include <sstream>

namespace {

using Placed = std::vector<std::pair<int32_t, std::string>>;

// Keeps the order in which EventsOnTrack walks the track and skips every event that is not a
// Lyric, so one comparison with a Placed list checks count, time and text together. An empty
// result means the track holds no lyrics.
Placed LyricsOf(const CTrack* track)
{
    Placed out;
    for (const TrackEvent& e : EventsOnTrack(track))
        if (e.event->GetType() == CEvent::Lyric)
            out.emplace_back(e.time, e.event->GetText());
    return out;
}

// Tests build their notes first and call OpenLyrics after, because the view shows the document's
// current track, which NotesOnQuarters sets. The members song and quarter hold real values only
// once SetUp has run.
class LyricsViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterLyricsViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        // Shortens the pause before the write-back to 20 ms. It is stored before any view exists,
        // so it applies from the first view on.
        CRegKey(LyricsKey(), CRegKeyBase::modeCreate).SetDword("UpdateDelayMS", 20);
        // If the open fails, the assertion leaves SetUp and googletest does not run the test body,
        // so no test uses song while it is null.
        ASSERT_TRUE(OpenDocument(""));
        song = doc->GetSong();
        quarter = song->GetTimebase();
    }
    static const char* LyricsKey() { return "Lyrics view"; }

    // Track 0 with a note on every quarter.
    CTrack* NotesOnQuarters(int count, int number = 0)
    {
        CTrack* track = song->GetTrack(number);
        if (!track)
            track = CTrack::Create(song, number);
        CStream* clip = CStream::Create(track, 16, true);
        for (int i = 0; i < count; ++i) {
            CEvent e;
            // The cast comes before the multiplication, so the product is 64 bits wide. With a
            // timebase of 480 the notes fall at 0, 480, 960 and so on.
            e.Init(CEvent::Note, int64_t(i) * quarter);
            // Keys run from 60 to 71 and start again, so note 12 has key 60 once more and even 200
            // notes stay inside the MIDI range.
            e.SetKey(60 + i % 12);
            e.SetVelocity(100);
            // Half a quarter long, so a gap follows each note. The highlight test uses this: 21
            // and a half quarters is where note 21 ends and note 22 has not begun.
            e.SetDuration(quarter / 2);
            clip->AppendEvent(e);
        }
        // The last call decides the current track. A test that builds a second track has to set
        // the first one again if the view is to open there.
        doc->SetCurrentTrack(number);
        return track;
    }
    CLyricsView* OpenLyrics()
    {
        if (!OpenView(doc, CLyricsViewFactory::kCommand))
            return nullptr;
        // Queued window events run first, so that the new view is the active one when it is asked
        // for. The cast gives null for a view of another kind, hence the check of the pointer in
        // each test.
        QApplication::processEvents();
        return dynamic_cast<CLyricsView*>(GetActiveAppView());
    }
    // Waits for the write-back after typing.
    static void WaitForWriteBack(CLyricsView* view)
    {
        // Waits at most 200 times 10 ms, about two seconds, and ends as soon as the timer stops. A
        // timer that stays active makes the checks after it fail instead of hanging the test. The
        // qWait runs the event loop, without which the timer could not fire.
        for (int i = 0; i < 200 && view->GetUpdateTimer()->isActive(); ++i)
            QTest::qWait(10);
        QApplication::processEvents();
    }

    CSeq* song = nullptr;
    int quarter = 480;
};

} // namespace

TEST_F(LyricsViewTest, TypingIsWrittenBackAfterThePauseAsOneUndoStep)
{
    CTrack* track = NotesOnQuarters(6);
    CLyricsView* view = OpenLyrics();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetTrack(), track);
    std::string title;
    view->GetFrameTitle(title);
    EXPECT_EQ(title, " - Lyrics - Track 1 ");

    // Counted before typing, so the later check sees just the steps that typing adds.
    const int before = doc->GetUndoHistory().GetCount();
    view->GetEdit()->setFocus();
    // A double blank and a tab separate words as a single blank does, and a hyphen ends a syllable
    // and stays with it. That gives six syllables for the six notes.
    QTest::keyClicks(view->GetEdit(), "hap-py  birth-day\tto you");
    // A timer fires only from the event loop, and nothing runs the loop between this check and the
    // next, so the two cannot race with the write-back.
    EXPECT_TRUE(view->GetUpdateTimer()->isActive());
    EXPECT_TRUE(LyricsOf(track).empty()); // nothing before the pause
    WaitForWriteBack(view);
    EXPECT_EQ(LyricsOf(track), (Placed{{0, "hap-"}, {quarter, "py"}, {2 * quarter, "birth-"}, {3 * quarter, "day"},
                                       {4 * quarter, "to"}, {5 * quarter, "you"}}));
    // The 24 key presses add a single step, because the write-back happens once, after the last of
    // them.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), before + 1);
    EXPECT_TRUE(doc->IsModified());
    // The text takes its normal form.
    EXPECT_EQ(view->GetEdit()->toPlainText(), QStringLiteral("hap-py birth-day to you"));
    GrabTo(view->GetChildFrame(), "auxviews", "lyrics_typed.png");

    // '/' is text in the edit, not a program key.
    QTest::keyClick(view->GetEdit(), Qt::Key_End, Qt::ControlModifier);
    // The caret was moved to the end first, as the check for the last character depends on it.
    QTest::keyClick(view->GetEdit(), Qt::Key_Slash);
    EXPECT_TRUE(view->GetEdit()->toPlainText().endsWith(QLatin1Char('/')));
    // Lets the slash be written back by itself. It becomes a second undo step, which is why two
    // Undo calls follow.
    WaitForWriteBack(view);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    QApplication::processEvents();
    EXPECT_TRUE(LyricsOf(track).empty());
    // Without lyrics each of the six notes shows as a lone hyphen.
    EXPECT_EQ(view->GetEdit()->toPlainText(), QStringLiteral("- - - - - -"));
}

TEST_F(LyricsViewTest, NowHighlightsTheSyllableAndTypingWhilePlayingIsReplaced)
{
    NotesOnQuarters(200);
    CLyricsView* view = OpenLyrics();
    ASSERT_TRUE(view);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("word%1%2").arg(i).arg(i % 4 == 3 ? "\n" : " ");
    view->GetEdit()->setPlainText(text);
    // Writes the text at once instead of waiting for the timer.
    view->ApplyText();
    // With one entry for each note, the index of an entry, the number in its word and the quarter
    // it falls on are all the same, which the checks below rely on.
    ASSERT_EQ(view->GetSyllableMap().Entries().size(), 200u);

    // Between notes the syllable sounding is selected.
    doc->NotifyViews(nullptr, hintNow, 21 * quarter + quarter / 2);
    EXPECT_EQ(view->GetHighlighted(), 21);
    EXPECT_EQ(view->GetEdit()->textCursor().selectedText(), QStringLiteral("word21"));
    doc->NotifyViews(nullptr, hintNow, -5);
    // A time before the first note gives the first syllable, not none.
    EXPECT_EQ(view->GetHighlighted(), 0);
    doc->NotifyViews(nullptr, hintNow, 1000 * quarter);
    // The last note starts at quarter 199, and any later time stays on its syllable.
    EXPECT_EQ(view->GetHighlighted(), 199);

    // The song plays as far as the views can tell.
    TestPlayTransport playing;
    playing.running = true;
    // Held in an optional so that playing can be ended before the test is over. It is declared
    // after the transport it refers to, so it is also destroyed first when an assertion leaves the
    // test early.
    std::optional<TestTransportScope> played(std::in_place, *doc, playing);
    doc->NotifyViews(nullptr, hintNow, 0);
    doc->NotifyViews(nullptr, hintNow, 82 * quarter);
    QApplication::processEvents();
    // The sounding line sits in the middle of the window.
    CLyricsViewEdit* edit = view->GetEdit();
    const int line = edit->CurrentLine(), first = edit->FirstVisibleLine(), visible = edit->VisibleLines();
    EXPECT_EQ(line, 20);
    // The number of visible lines depends on the font and the window, so the expected distance is
    // computed: with 15 visible lines, 7 lie above the sounding one. The streamed values show the
    // layout when this fails.
    EXPECT_EQ(line - first, visible / 2) << first << " " << visible << " max " << edit->verticalScrollBar()->maximum()
                                         << " lines " << edit->document()->lineCount() << " vp " << edit->viewport()->height() << " fm " << edit->fontMetrics().height();
    GrabTo(view->GetChildFrame(), "auxviews", "lyrics_playing.png");

    // Typing while playing is undone by the track's text; nothing is written.
    const int steps = doc->GetUndoHistory().GetCount();
    edit->setFocus();
    QTest::keyClicks(edit, "zz");
    QApplication::processEvents();
    EXPECT_FALSE(edit->toPlainText().contains(QStringLiteral("zz")));
    // With no timer running, no write-back is left that could come after playing ends.
    EXPECT_FALSE(view->GetUpdateTimer()->isActive());
    // Playing ends before the steps are counted, so a write caused by the stop would show as well.
    played.reset();
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
}

TEST_F(LyricsViewTest, TextOverTheLimitIsRefusedWithAMessage)
{
    CTrack* track = NotesOnQuarters(4);
    CLyricsView* view = OpenLyrics();
    ASSERT_TRUE(view);
    // A typed text past the limit is not cut: nothing is written and the text stays.
    const QString longText = QString(kLyricsTextLimit + 1, QLatin1Char('a'));
    view->GetEdit()->setPlainText(longText);
    // Marks the text as changed, as typing does, so a refusal cannot be put down to an untouched
    // text.
    view->GetEdit()->document()->setModified(true);
    // Emptied so that the comparison below demands exactly one message.
    messages.clear();
    view->ApplyText();
    EXPECT_EQ(messages, std::vector<std::string>{"Out of memory."});
    EXPECT_TRUE(LyricsOf(track).empty());
    EXPECT_EQ(view->GetEdit()->toPlainText(), longText);

    // A track whose text would pass the limit fails to build; its text is never written back.
    CTrack* other = NotesOnQuarters(2, 1);
    CStream* clip = other->GetStreams().GetAt(0);
    // A thousand lyrics of nine letters make 9000 letters before any separators. The case works
    // only while that is more than kLyricsTextLimit.
    for (int i = 0; i < 1000; ++i) {
        CEvent lyric;
        lyric.InitText(CEvent::Lyric, "abcdefghi");
        lyric.SetTime(int64_t(i) * quarter);
        // FindTime gives the position for the lyric's time, which keeps the clip in time order
        // around its two notes.
        clip->InsertEvents(clip->FindTime(lyric.GetTime()), lyric, 1);
    }
    // A known text in the edit, to show below that the failed build leaves it alone.
    view->GetEdit()->setPlainText(QStringLiteral("short"));
    messages.clear();
    view->PickTrack(1);
    EXPECT_EQ(messages, std::vector<std::string>{"Out of memory."});
    EXPECT_TRUE(view->GetEdit()->isReadOnly());
    const Placed kept = LyricsOf(other);
    // The edit is read-only, so the flag is set by hand. ApplyText must still keep "short" away
    // from the track, or its lyrics would be lost.
    view->GetEdit()->document()->setModified(true);
    view->ApplyText();
    EXPECT_EQ(LyricsOf(other), kept);
    EXPECT_EQ(view->GetEdit()->toPlainText(), QStringLiteral("short"));
}

TEST_F(LyricsViewTest, StateFontsHintsAndPicker)
{
    NotesOnQuarters(3);
    CTrack* second = NotesOnQuarters(3, 4);
    ASSERT_TRUE(second->SetName("Voice"));
    // Building the second track made number 4 current, and the view is to open on track 0.
    doc->SetCurrentTrack(0);
    CLyricsView* view = OpenLyrics();
    ASSERT_TRUE(view);

    // Font B from the settings' default of 24 points; the font dialog's answer is stored.
    view->SelectFont(CLyricsView::kFontB);
    // Points become pixels by dpi / 72: at 96 dpi, 24 points are 32 pixels.
    EXPECT_EQ(view->GetScreenFont().pixelSize(), 24 * view->logicalDpiY() / 72);
    // Answers in place of the font dialog, which would otherwise wait for a user. Returning true
    // means the font was accepted.
    CLyricsView::SetFontChooser([](QWidget*, QFont& font) {
        font = QFont(QStringLiteral("DejaVu Serif"));
        font.setPointSize(18);
        font.setItalic(true);
        return true;
    });
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Font..."))
            b->click();
    // The chooser is static, so it is cleared for the tests that run later in the same process.
    CLyricsView::SetFontChooser({});
    CRegKey key("Lyrics view");
    char face[40] = {};
    key.GetString("Font2Name", "", face, sizeof face);
    EXPECT_STREQ(face, "DejaVu Serif");
    EXPECT_EQ(key.GetDword("Font2Size", 0), 18u);
    EXPECT_EQ(key.GetDword("Font2Italic", 0), 1u);
    // The default of 0 comes back when the value is absent, so this shows that nothing was stored
    // for the other button.
    EXPECT_EQ(key.GetDword("Font1Size", 0), 0u); // Font A untouched

    // The 52-byte state: placement, font button, track number.
    CMemFile saved;
    ASSERT_TRUE(view->SaveState(saved));
    std::vector<uint8_t> bytes = saved.Data();
    ASSERT_EQ(bytes.size(), 52u);
    int32_t values[2];
    // The last 8 of the 52 bytes are two 32-bit numbers: the font button at 44 and the track at
    // 48. They are copied with memcpy since a byte buffer may not be read through an int32_t
    // pointer.
    std::memcpy(values, bytes.data() + 44, 8);
    EXPECT_EQ(values[0], CLyricsView::kFontB);
    EXPECT_EQ(values[1], 0);
    // Both numbers now differ from what the view shows, so each load below reveals which of them
    // it takes.
    values[0] = CLyricsView::kFontA;
    values[1] = 4;
    std::memcpy(bytes.data() + 44, values, 8);
    // One byte short of the full state, which LoadState must refuse.
    CMemFile wrong(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_FALSE(view->LoadState(wrong, CLyricsViewFactory::kGuid, 51, false));
    CMemFile layoutOnly{std::vector<uint8_t>(bytes)};
    // With true as the last argument the font button is taken but the track stays at 0. The same
    // bytes loaded with false move the view to track 4 as well.
    ASSERT_TRUE(view->LoadState(layoutOnly, CLyricsViewFactory::kGuid, 52, true));
    EXPECT_EQ(view->GetTrackNumber(), 0);
    EXPECT_EQ(view->GetFontButton(), CLyricsView::kFontA);
    CMemFile state{std::vector<uint8_t>(bytes)};
    ASSERT_TRUE(view->LoadState(state, CLyricsViewFactory::kGuid, 52, false));
    EXPECT_EQ(view->GetTrack(), second);
    std::string title;
    view->GetFrameTitle(title);
    EXPECT_EQ(title, " - Lyrics - Track 5 Voice");

    // The picker makes a missing track with a clip.
    ASSERT_TRUE(view->PickTrack(9));
    ASSERT_TRUE(song->GetTrack(9));
    EXPECT_EQ(song->GetTrack(9)->GetStreams().GetCount(), 1);
    GrabTo(view->GetChildFrame(), "auxviews", "lyrics_fonts.png");

    // Hint 13 of its track rebuilds; hint 16 of its track closes the view, hint 15 does not.
    CStream* clip = song->GetTrack(9)->GetStreams().GetAt(0);
    CEvent lyric;
    lyric.InitText(CEvent::Lyric, "added");
    // Goes straight into the clip without a hint, so the view cannot know of it until it is
    // notified.
    clip->InsertEvents(0, lyric, 1);
    // A hint for track 3 must not rebuild a view on track 9, although the new lyric is already
    // there to be found.
    doc->NotifyViews(nullptr, hintTrackReplaced, 3);
    EXPECT_TRUE(view->GetEdit()->toPlainText().isEmpty());
    doc->NotifyViews(nullptr, hintTrackReplaced, 9);
    EXPECT_EQ(view->GetEdit()->toPlainText(), QStringLiteral("added"));
    // A QPointer turns null when the window is deleted, so it can still be asked after the view
    // has closed.
    QPointer<QMdiSubWindow> frame = view->GetChildFrame();
    // The track's only clip taken back, as an undone take is: the view stays on the empty track,
    // and shows the words again when the clip comes back.
    CSet<CStream*> taken;
    taken.Add(clip, false);
    CUndoRecording undone(doc, taken);
    ASSERT_TRUE(undone.Undo());
    // Two rounds, so that events posted during the first, such as those of a closing window, also
    // get their turn.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(view->GetEdit()->toPlainText().isEmpty());
    ASSERT_TRUE(undone.Redo());
    // Checked without running the event loop, so the text must be rebuilt within Redo itself.
    EXPECT_EQ(view->GetEdit()->toPlainText(), QStringLiteral("added"));
    doc->NotifyViews(nullptr, hintTrackLeaving, 9);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

TEST_F(LyricsViewTest, PrintsWordsUnderTheHeader)
{
    NotesOnQuarters(8);
    CLyricsView* view = OpenLyrics();
    ASSERT_TRUE(view);
    view->GetEdit()->setPlainText(QStringLiteral("hap-py birth-day\nto you - dear\n\nfriend"));
    view->ApplyText();
    ASSERT_TRUE(view->CanPrint());
    const std::string pdf = home.File("lyrics.pdf");
    ASSERT_TRUE(PrintToPdf(*view, QString::fromStdString(pdf)));
    // The -layout option keeps the lines as they stand on the page, which the search for whole
    // lines and the count of line breaks need.
    const std::string text = Run("pdftotext -layout " + pdf + " -");
    const std::string title = doc->GetSongTitle() + ", Page 1";
    EXPECT_NE(text.find(title), std::string::npos) << text;
    EXPECT_NE(text.find("happy birthday"), std::string::npos) << text;
    EXPECT_NE(text.find("to you dear"), std::string::npos) << text;
    // The empty line stays.
    const size_t dear = text.find("dear"), friendAt = text.find("friend");
    ASSERT_TRUE(dear != std::string::npos && friendAt != std::string::npos && dear < friendAt);
    // Skips the four letters of "dear" and stops before "friend". Two line breaks are expected in
    // between, one ending the line of "dear" and one for the empty line; a dropped empty line
    // would leave one.
    const std::string between = text.substr(dear + 4, friendAt - dear - 4);
    EXPECT_EQ(std::count(between.begin(), between.end(), '\n'), 2) << text;
    ASSERT_EQ(view->GetPrintPages().size(), 1u);

    // A long text runs over pages, laid out once for the job.
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("line%1\n").arg(i);
    view->GetEdit()->setPlainText(many);
    ASSERT_TRUE(PrintToPdf(*view, QString::fromStdString(pdf)));
    const size_t pages = view->GetPrintPages().size();
    EXPECT_GT(pages, 3u);
    const std::string all = Run("pdftotext " + pdf + " -");
    // The last page's header carries the page count, so the pages laid out and the pages printed
    // must agree.
    EXPECT_NE(all.find(doc->GetSongTitle() + ", Page " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(all.find("line299"), std::string::npos);
}

TEST_F(LyricsViewTest, HyphenateAgreesWithPyphen)
{
    CTrack* track = NotesOnQuarters(5);
    // Without a dictionary there is no button.
    CLyricsView* plain = OpenLyrics();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetHyphenateButton(), nullptr);
    // Set after the first view was opened without a button. The second view, opened below, has to
    // pick it up.
    ASSERT_TRUE(WritePrivateProfileString("WINTUNE", "HyphenDir", "en-US", app->GetIniPath().c_str()));
    CLyricsView* view = OpenLyrics();
    ASSERT_TRUE(view && view->GetHyphenateButton());

    CLyricsHyphenator hyphenator;
    ASSERT_TRUE(hyphenator.Load("en_US"));
    // The same dictionary file goes to pyphen, so a difference can come only from how the patterns
    // are applied.
    const std::string dictionary = CLyricsHyphenator::FindDictionary("en_US");
    const std::vector<std::string> words = {"birthday", "hyphenation", "together", "wonderful", "remember",
                                            "Beautiful", "everything", "tomorrow", "yesterday", "a", "singing"};
    std::string list;
    for (const std::string& w : words)
        list += " " + w;
    // At least two letters stay before a hyphen and three after it. The script prints one line for
    // each argument in order, so the lines pair up with the words in the loop below.
    std::istringstream reference(Run("/usr/bin/python3 -c \"import sys, pyphen; d = pyphen.Pyphen(filename='" +
                                     dictionary + "', left=2, right=3); [print(d.inserted(w)) for w in sys.argv[1:]]\"" +
                                     list));
    for (const std::string& w : words) {
        // Empty again for each word, so if the script prints nothing the comparison fails instead
        // of passing.
        std::string expected;
        std::getline(reference, expected);
        EXPECT_EQ(hyphenator.HyphenateWord(w), expected) << w;
    }
    // Fixed results that hold without the Python reference.
    EXPECT_EQ(hyphenator.HyphenateWord("birthday"), "birth-day");
    EXPECT_EQ(hyphenator.HyphenateWord("hyphenation"), "hy-phen-ation");

    // No selection: the whole text, separators kept, then written back.
    view->GetEdit()->setPlainText(QStringLiteral("birthday, hyphenation."));
    view->ApplyText();
    view->Hyphenate();
    EXPECT_EQ(view->GetEdit()->toPlainText(), QStringLiteral("birth-day, hy-phen-ation."));
    // Five syllables fill the five notes exactly, so no lone hyphen is left over. Punctuation
    // stays with the syllable before it.
    EXPECT_EQ(LyricsOf(track), (Placed{{0, "birth-"}, {quarter, "day,"}, {2 * quarter, "hy-"},
                                       {3 * quarter, "phen-"}, {4 * quarter, "ation."}}));
    // A selection: only its words.
    view->GetEdit()->setPlainText(QStringLiteral("wonderful wonderful"));
    view->ApplyText();
    QTextCursor cursor = view->GetEdit()->textCursor();
    // The first word and its blank take positions 0 to 9, so 10 to 19 covers the nine letters of
    // the second word.
    cursor.setPosition(10);
    cursor.setPosition(19, QTextCursor::KeepAnchor);
    view->GetEdit()->setTextCursor(cursor);
    view->Hyphenate();
    // One whole word and three syllables use four notes, and the fifth shows as a hyphen.
    EXPECT_TRUE(view->GetEdit()->toPlainText().startsWith(QStringLiteral("wonderful won-der-ful -")))
        << view->GetEdit()->toPlainText().toStdString();
    GrabTo(view->GetChildFrame(), "auxviews", "lyrics_hyphenated.png");
}
