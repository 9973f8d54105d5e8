// Whole programs through KspRun: result texts, reports and what the run does to the document.
#include "KspFixture.h"
#include "ksp/KspRandom.h"
#include "editing/EvtFilter.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "props/PropInt.h"
#include "resources/CommandIds.h"

#include <string>

namespace {

// Runs whole programs through the fixture's Run and compares the text that comes back, then the
// report, then what changed in the song, the selection, the filters or the test host. A failed run
// answers #ERROR# and its reason is fetched with Report() afterwards. Tests set up the host first,
// for example its answers to prompts, its enabled commands or a held Escape, and read back what it
// recorded. State carries over between the runs of one test, so recorded lists and counters are
// cleared where a later check would otherwise see old entries.
struct ProgramCase {
    const char* program;
    const char* result;
    const char* report;  // "" for none
};

std::string Repeat(const std::string& piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

using KspRunTest = KspFixture;

// Among the less obvious rules held here: && and || evaluate their later arguments even when the
// first decides, so i ends at 2. A switch runs only the first branch that matches. Two forms on
// one line are split as one token list, so (do 1 2) (3 4) is a do over 1 2 3 4 and gives 4, while
// a second do in that place is a syntax error.
TEST_F(KspRunTest, ProgramsGiveTheirResultTextsAndReports)
{
    // Numbers print with a blank after them, strings without one. Arithmetic keeps the width of
    // its operands: 65535 + 1 in words is 65536, which wraps to 0, and 0 - 1 wraps to 65535.
    // Storing 70000 in an int keeps 70000 - 65536 = 4464. Dividing the smallest int or long by -1
    // has no positive counterpart in its type and gives the same number again.
    const ProgramCase cases[] = {
        {"(+ 2 3)", "5 ", ""},
        {"(+ 65535 1)", "0 ", ""},
        {"(+ -1 1)", "0 ", ""},
        {"(- 0 1)", "65535 ", ""},
        {"(do (int x 70000) x)", "4464 ", ""},
        {"(/ (int a -7) 2)", "-3 ", ""},
        {"(% (int a -7) 2)", "-1 ", ""},
        {"(do (int a -1) (word b 65535) (== a b))", "1 ", ""},
        {"(== (word b 65535) (int a -1))", "1 ", ""},
        {"(< (int a -1) 1)", "1 ", ""},
        {"(< (word a 65535) -1)", "0 ", ""},  // the word widens to a long: 65535 < -1 is false
        {"12ab", "12 ", ""},
        {"(+ 12ab 0)", "12 ", ""},
        {"(* 0x10000 0x10000)", "0 ", ""},
        {"(- 0 -2147483648)", "-2147483648 ", ""},
        {"(/ -2147483648 -1)", "-2147483648 ", ""},
        {"(% -2147483648 -1)", "0 ", ""},
        {"(/ (int a -32768) (int b -1))", "-32768 ", ""},
        {"(% (int a -32768) (int b -1))", "0 ", ""},
        {"(/ 1 (int z 65536))", "#ERROR#", "KSP Error 002:\n  Divide by zero"},
        {"(% 7 0)", "#ERROR#", "KSP Error 002:\n  Divide by zero"},
        {"(do (long l 70000) (int i 0) (= i l) i)", "4464 ", ""},
        {"(+ foo 1)", "#ERROR#", "KSP Error 001:\n  Syntax error\nfoo"},
        {"(while 1)", "#ERROR#", "KSP Error 003:\n  Wrong number of arguments\nwhile"},
        {"(if 1)", "#ERROR#", "KSP Error 003:\n  Wrong number of arguments\nif"},
        {"(error \"boom\")", "#ERROR#", "\"boom\""},
        {"(error boom)", "#ERROR#", "boom"},
        {"(error)", "#ERROR#", "KSP Error 017:\n  Program called (error):"},
        {"(exit)", "#ERROR#", "KSP Error 021:\n  Program called (exit)"},
        {"(++ TRUE)", "#ERROR#", "KSP Error 006:\n  Attempt to change constant\nTRUE"},
        {"(do (int i 0) (&& 0 (++ i)) (|| 1 (++ i)) i)", "2 ", ""},
        {"(string s 5)", "#ERROR#", "KSP Error 010:\n  Types do not match\n5"},
        {"(do (string s) (format s \"|\"))", "|", ""},
        {"(Beep)", "#ERROR#", "KSP Error 004:\n  Unknown procedure\nBeep"},
        {"(do (int x) (int x))", "#ERROR#", "KSP Error 011:\n  Variable redefined\nx"},
        {"(do (int x 1) (undef x) (int x 2) x)", "2 ", ""},
        {"(undef x)", "#ERROR#", "KSP Error 020:\n  'undef' of undefined variable\nx"},
        {"(undef TRUE)", "NIL", ""},
        {"(= foo 1)", "#ERROR#", "KSP Error 005:\n  Unknown variable\nfoo"},
        {"(= End 1)", "#ERROR#", "KSP Error 005:\n  Unknown variable\nEnd"},
        {"(+= 5 1)", "#ERROR#", "KSP Error 005:\n  Unknown variable\n5"},
        {"(do (int i 3) (*= i 5) (-= i 1) i)", "14 ", ""},
        {"(do (int i 0) (-- i))", "-1 ", ""},
        {"(do (word w 65535) (++ w))", "0 ", ""},
        {"(do (dword d 0) (-- d))", "4294967295 ", ""},
        {"(if 0 1)", "NIL", ""},
        {"(if 65536 1 2)", "2 ", ""},  // conditions are ints: the low 16 bits
        {"(switch 3 1 (error a) 3 \"three\" 3 (error b))", "three", ""},
        {"(switch 9 1 2 (error a))", "NIL", ""},
        {"(switch)", "#ERROR#", "KSP Error 003:\n  Wrong number of arguments\nswitch"},
        {"(do)", "0 ", ""},
        {"(do (int i 0) (while (< i 10) (++ i)) i)", "10 ", ""},
        {"(format \"a\" (word w 5) \"x\" NIL -1)", "a5 xNIL-1 ", ""},
        {"(string s \"abc\"def)", "abc", ""},
        {"\"abc\"def", "abc", ""},
        {"'A'", "65 ", ""},
        {"(+ ' 1)", "#ERROR#", "KSP Error 001:\n  Syntax error\n'"},
        {"()", "#ERROR#", "KSP Error 004:\n  Unknown procedure"},
        {"(message \"abc)", "#ERROR#", "KSP Error 008:\n  Expected closing quote"},
        {"(+ 1 2))", "#ERROR#", "KSP Error 019:\n  Mismatched parentheses"},
        {"(+ 1 12345678901234567890)", "#ERROR#", "KSP Error 001:\n  Syntax error\n12345678901234567890"},
        {"(do 1 2) (3 4)", "4 ", ""},
        {"(do 1 2) (do 3 4)", "#ERROR#", "KSP Error 001:\n  Syntax error\ndo"},
        {"(+ 1 1)\n(beep)\n(+ 2 2)", "2 4 ", ""},
        {"(+ 1 1)\n(beep)\n(+ 2 2)\n(+ 3 3)", "2 4 ", ""},
        {"(delete)", "#ERROR#", "KSP Error 015:\n  Valid only in (forEachEvent), or, body expression\n(delete)"},
        {"(Play 1)", "#ERROR#", "KSP Error 003:\n  Wrong number of arguments\nPlay"},
        {"(+ TIMEBASE VERSION)", "180 ", ""},
        {"(+ NOTE (+ WHEEL NRPN))", "378 ", ""},
        {"NOTHING", "NIL", ""},
        {"(random 5 5)", "5 ", ""},
        {"(random 9 2)", "9 ", ""},
        {"(random -2147483648 2147483647)", "-2147483648 ", ""},
        {"; a new program\n\n(do\n(int i 1)\n(+ i 1))\n", "2 ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.program), c.result) << c.program;
        // Checked for successful programs too, so a run that gives the right text but also reports
        // something fails.
        EXPECT_EQ(Report(), c.report) << c.program;
    }
}

TEST_F(KspRunTest, FormsHoldAtMost255Tokens)
{
    std::string form254 = "(do" + Repeat(" 1", 253) + " 7)";  // 255 tokens
    EXPECT_EQ(Run(form254), "7 ");
    EXPECT_EQ(Report(), "");
    // One more argument than above makes 256 tokens, and the whole form is refused.
    EXPECT_EQ(Run("(do" + Repeat(" 1", 254) + " 7)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 009:\n  Expression too complex");
}

TEST_F(KspRunTest, NestingBeyondTheStackDepthOverflows)
{
    // With a depth of 3, three nested do forms fit and the plain 1 inside needs no level. The
    // fourth do fails, and the report shows the form that found no room.
    KspSetSettings(SKspSettings{3, 4096, 0});
    EXPECT_EQ(Run("(do (do (do 1)))"), "1 ");
    EXPECT_EQ(Run("(do (do (do (do 1))))"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 012:\n  Evaluation stack overflow\n(do 1)");
    // Settings out of range are clamped: a huge depth must not overflow the machine stack.
    KspSetSettings(SKspSettings{1 << 30, 1 << 30, 0});
    EXPECT_EQ(KspGetSettings().MaxEvalStack, kKspMaxEvalStack);
    EXPECT_EQ(KspGetSettings().HeapInitSize, kKspMaxHeapInitSize);
    // 300 levels are meant to exceed even the clamped maximum, so the run must end with a report
    // instead of recursing on.
    std::string deep = Repeat("(do ", 300) + "1" + Repeat(")", 300);
    EXPECT_EQ(Run(deep), "#ERROR#");
    // Only the first 41 characters are compared, because the form named after them depends on
    // where the limit lies.
    EXPECT_EQ(Report().substr(0, 41), "KSP Error 012:\n  Evaluation stack overflo");
    // Zeros are raised to the minimum, which must still be enough to run a simple form.
    KspSetSettings(SKspSettings{0, 0, 0});
    EXPECT_EQ(KspGetSettings().MaxEvalStack, kKspMinEvalStack);
    EXPECT_EQ(Run("(+ 1 2)"), "3 ");
}

TEST_F(KspRunTest, TimeNamesReadAndSetTheSongAndSelection)
{
    song->SetNow(480);
    doc->GetSelection()->SelectTimeRange(100, 200);
    EXPECT_EQ(Run("(+ Now 0)"), "480 ");
    EXPECT_EQ(Run("(format From Thru)"), "100 200 ");
    // An assignment answers the value the name has afterwards, which is how the run during
    // playback below shows 960 and not 10.
    EXPECT_EQ(Run("(= Now 960)"), "960 ");
    EXPECT_EQ(song->GetNow(), 960);
    // A variable of the same name hides the time.
    EXPECT_EQ(Run("(do (long Now 5) (= Now 7) Now)"), "7 ");
    // The assignment of 7 went to the variable, so the song keeps its 960.
    EXPECT_EQ(song->GetNow(), 960);
    // While the song plays Now is left alone, without an error.
    host.playing = true;
    EXPECT_EQ(Run("(= Now 10)"), "960 ");
    EXPECT_EQ(Report(), "");
    host.playing = false;
    // A From beyond Thru moves both; a Thru before From too.
    Run("(= From 500)");
    // Thru was 200, so a From of 500 pulls it along and the range becomes 500 to 500. Thru 900
    // then moves alone, and Thru 20 pulls From back to 20.
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 500);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 500);
    Run("(= Thru 900)");
    EXPECT_EQ(doc->GetSelection()->GetThru(), 900);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 500);
    Run("(= Thru 20)");
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 20);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 20);
    EXPECT_EQ(Run("(= Now \"x\")"), "#ERROR#");
    // The report names the time that was assigned to, not the string that did not fit.
    EXPECT_EQ(Report(), "KSP Error 010:\n  Types do not match\nNow");
}

TEST_F(KspRunTest, MessagesGoToTheStatusLineWithinTheirBuffer)
{
    // A declaration yields its value, so the word prints as "5 " and the string follows directly,
    // giving "5 x".
    EXPECT_EQ(Run("(do (int i 0) (message (word w 5) \"x\") (+ i 0))"), "0 ");
    ASSERT_EQ(host.statusTexts.size(), 2u);
    EXPECT_EQ(host.statusTexts[0], "5 x");
    EXPECT_EQ(host.statusTexts[1], "<none>");  // the run clears it at its end
    // Cleared so that index 0 is the next run's own message and not an older one.
    host.statusTexts.clear();
    // A piece that does not fit shows nothing of it, and later arguments are not evaluated.
    EXPECT_EQ(Run("(do (int i 0) (message \"" + std::string(130, 'm') + "\" (++ i)) i)"), "0 ");
    EXPECT_EQ(host.statusTexts[0], "");
    host.statusTexts.clear();
    Run("(message \"" + std::string(126, 'm') + "\")");
    EXPECT_EQ(host.statusTexts[0].size(), 126u);
    // 254 characters come back whole. With 255 the piece is left out, so the result is empty text
    // and not #ERROR#.
    EXPECT_EQ(Run("(format \"" + std::string(254, 'f') + "\")").size(), 254u);
    EXPECT_EQ(Run("(format \"" + std::string(255, 'f') + "\")"), "");
}

TEST_F(KspRunTest, PauseAndPromptsAskTheHost)
{
    EXPECT_EQ(Run("(do (pause \"go on? \" 3) 1)"), "1 ");
    // The arguments are joined the way format joins them, hence the blank after the 3.
    EXPECT_EQ(host.pauses, std::vector<std::string>{"go on? 3 "});
    // Refusing a pause ends the whole run, so the 1 after it is never the result.
    host.pauseAnswer = false;
    EXPECT_EQ(Run("(do (pause \"x\") 1)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 022:\n  User pressed Cancel");

    CPropInt seen;
    host.prompt = [&](const std::string& caption, const std::string& prompt, CProperty& p, int help) {
        EXPECT_EQ(caption, "KSP");
        EXPECT_EQ(prompt, "How many?");
        EXPECT_EQ(help, 522);
        if (auto* property = dynamic_cast<CPropInt*>(&p)) {
            // Copied before the answer is written, so the checks below see what was offered, the
            // variable's 7 with limits 1 and 100, and not the 42.
            seen = *property;
            property->m_value = 42;
        }
        return true;
    };
    EXPECT_EQ(Run("(do (word n 7) (getInt n \"How many?\" 1 100) n)"), "42 ");
    EXPECT_EQ(seen.m_value, 7);
    EXPECT_EQ(seen.m_min, 1);
    EXPECT_EQ(seen.m_max, 100);
    // Here getInt is the last form, which shows that it also answers the number entered.
    EXPECT_EQ(Run("(do (int n 7) (getInt n \"How many?\" 1 100))"), "42 ");
    // The variable must exist beforehand; an undeclared name is a syntax error here, not an
    // unknown variable.
    EXPECT_EQ(Run("(getInt n \"How many?\" 1 100)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 001:\n  Syntax error\nn");
    EXPECT_EQ(Run("(do (int n 7) (getInt n 5 1 100))"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 010:\n  Types do not match\n5");
    // The 42 arrives only if getTime also offers a CPropInt or a type derived from it, since the
    // handler's cast would otherwise skip the assignment.
    EXPECT_EQ(Run("(do (dword t 7) (getTime t \"How many?\") t)"), "42 ");
    host.prompt = nullptr;
    EXPECT_EQ(Run("(do (int n 7) (getWord n \"How many?\" 1 100))"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 022:\n  User pressed Cancel");
}

TEST_F(KspRunTest, OneRunAtATime)
{
    // Starts at -1, so the 0 checked below proves that the nested call took place and was turned
    // away.
    int inner = -1;
    host.onPause = [&] {
        char out[16];
        inner = KspRun(doc.get(), "(beep)", out, sizeof out, nullptr, nullptr);
    };
    EXPECT_EQ(Run("(do (pause \"x\") 3)"), "3 ");
    EXPECT_EQ(inner, 0);
    // The nested program would have beeped; none of it ran, and the outer run still finished with
    // 3.
    EXPECT_EQ(host.beeps, 0);
    EXPECT_FALSE(KspGetRunning());
}

TEST_F(KspRunTest, MenuCommandsRunWhenEnabled)
{
    EXPECT_EQ(Run("(Play)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 024:\n  Command is disabled on the menu\nPlay");
    host.enabledCommands = {ID_TRANSPORT_PLAY};
    EXPECT_EQ(Run("(Play)"), "NIL");
    EXPECT_EQ(host.commandsRun, std::vector<int>{ID_TRANSPORT_PLAY});
    // The command is still in the enabled list, so the disabled main window alone must block it,
    // with the same report.
    host.mainWindowEnabled = false;
    EXPECT_EQ(Run("(Play)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 024:\n  Command is disabled on the menu\nPlay");
}

TEST_F(KspRunTest, EscapeHeldStopsALoop)
{
    // The loop has no end of its own: only the host's Escape, seen after that many polls, can stop
    // it.
    host.escapeAfterPolls = 1000;
    EXPECT_EQ(Run("(while 1 (beep))"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 022:\n  User pressed Cancel");
    EXPECT_EQ(host.escapeBoxes, 1);
    // The body must have run many times before the stop, so a loop that fails at once does not
    // pass.
    EXPECT_GT(host.beeps, 100);
    // The poll count goes on from the first run, so it has to be reset for the new limit to count
    // from zero.
    host.polls = 0;
    host.escapeAfterPolls = 20;
    EXPECT_EQ(Run("(delay 100000)"), "#ERROR#");
    // The counter is not reset: one box for the loop and one for the delay, which must therefore
    // poll for Escape as well.
    EXPECT_EQ(host.escapeBoxes, 2);
}

TEST_F(KspRunTest, TheHostVariableGoesBothWays)
{
    int value = 5;
    // The program sees x as 5, and the 6 it assigns is written back to the caller's number after
    // the run.
    EXPECT_EQ(Run("(= x (+ x 1))", "x", &value), "6 ");
    EXPECT_EQ(value, 6);
    value = 0;
    song->SetNow(70000);
    // Undefining the host's variable uncovers the song time of the same name, so the read back
    // finds 70000 and stores 4464.
    Run("(do (undef Now) 1)", "Now", &value);
    EXPECT_EQ(value, 70000 - 65536);  // read back as a 16-bit signed number
    // No built-in name stands behind x, so once it is undefined the read back fails and is
    // reported.
    Run("(do (undef x) 1)", "x", &value);
    EXPECT_EQ(Report(), "KSP Error 005:\n  Unknown variable\nx");
}

TEST_F(KspRunTest, ReaderWarningsMeanNoForm)
{
    // The empty text is not a failure: the reader warned, no form was evaluated, and the report
    // stays empty.
    EXPECT_EQ(Run("  ; nothing\n"), "");
    EXPECT_EQ(host.warnings, std::vector<int>{16983});
    host.warnings.clear();
    EXPECT_EQ(Run("(do (+ 1 2)"), "");
    EXPECT_EQ(host.warnings, std::vector<int>{16984});
    EXPECT_EQ(Report(), "");
}

TEST_F(KspRunTest, RandomStaysInItsRange)
{
    KspResetRandom();
    for (int i = 0; i < 200; ++i) {
        // stoi ignores the blank after the number and throws on #ERROR#, so a failed run cannot
        // pass as a value. Both ends of the range are allowed.
        int v = std::stoi(Run("(random -3 4)"));
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 4);
    }
    // A span whose product with the random number passes 32 bits wraps without a fault.
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(Run("(random 0 2000000000)"), "#ERROR#");
}

TEST_F(KspRunTest, ALongLoopStaysInItsHeap)
{
    // Each pass formats a string that nothing keeps; if they all stayed, the heap would grow with
    // the number of passes.
    EXPECT_EQ(Run("(do (long i 0) (while (< i 20000) (do (++ i) (format \"x\" i))) i)"), "20000 ");
}

TEST_F(KspRunTest, TheOlderLayoutsClearTheFilterFlagAlsoAfterAnError)
{
    CTrkEvtSelection* selection = doc->GetSelection();
    // The first two arguments are already applied as From and Thru when the argument count is
    // found wrong, so the range stays changed while the filter flag must be off again.
    EXPECT_EQ(Run("(EditQuantize 480 960 1 120)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 003:\n  Wrong number of arguments\nEditQuantize");
    EXPECT_FALSE(selection->IsFilterActive());
    EXPECT_EQ(selection->GetFrom(), 480);
    EXPECT_EQ(selection->GetThru(), 960);
}

TEST_F(KspRunTest, FilterSettersAndTrackSelectReachTheSelection)
{
    for (int n : {0, 2, 5})
        CTrack::Create(song, n);
    CTrkEvtSelection* selection = doc->GetSelection();
    selection->SelectNone();
    // Traced over tracks 0, 2 and 5: the first call selects 2, the pair of -1 inverts all tracks
    // to leave 0 and 5, and the last selects 0, which is already on and must stay on.
    EXPECT_EQ(Run("(do (TrackSelect 1 2) (TrackSelect -1 -1) (TrackSelect 1 0))"), "NIL");
    EXPECT_TRUE(selection->IsTrackSelected(0, false));
    EXPECT_FALSE(selection->IsTrackSelected(2, false));
    EXPECT_TRUE(selection->IsTrackSelected(5, false));
    // The report names the 2, so the first argument is the one out of range; track 0 exists.
    EXPECT_EQ(Run("(TrackSelect 2 0)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 014:\n  Value out of range\n2");
    EXPECT_EQ(Run("(TrackSelect 1)"), "#ERROR#");
    EXPECT_EQ(Report(), "KSP Error 003:\n  Wrong number of arguments");

    // Clearing one kind must leave the others included, and the last two numbers of SetFilterRange
    // become the smallest and largest key.
    EXPECT_EQ(Run("(do (ResetFilter 1 1) (SetFilterKind 1 NOTE 0) (SetFilterRange 1 0 1 60 72))"), "NIL");
    const EvtFilter* filter = GetEvtFilter(1);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->include[efkNote], 0u);
    EXPECT_NE(filter->include[efkControl], 0u);
    EXPECT_EQ(filter->range[efrKey].min, 60u);
    EXPECT_EQ(filter->range[efrKey].max, 72u);
    // A reset with -1 reaches filter 1 too, so its note kind is on again. Index 9 raises no error,
    // and filter 1 is not touched by it.
    EXPECT_EQ(Run("(do (ResetFilter -1 1) (SetFilterKind 9 NOTE 0))"), "NIL");
    EXPECT_NE(GetEvtFilter(1)->include[efkNote], 0u);
}

// GotoSearch with its argument searches from Now without a question and answers the search's
// result; GotoSearchNext takes no arguments.
TEST_F(KspRunTest, GotoSearchMovesNowToTheNextEventThroughTheFilter)
{
    // Three notes at 100, 300 and 500 with keys 50, 65 and 70. The filter set below passes keys 64
    // to 72, so the note at 100 is not a hit.
    CStream* clip = CStream::Create(CTrack::Create(song, 0), 0, true);
    for (auto [time, key] : {std::pair{100, 50}, {300, 65}, {500, 70}}) {
        CEvent e;
        e.Init(CEvent::Note, time);
        e.SetKey(key);
        e.SetVelocity(100);
        e.SetDuration(10);
        clip->AppendEvent(e);
    }
    ASSERT_EQ(Run("(do (ResetFilter 1 1) (SetFilterRange 1 0 1 64 72))"), "NIL");
    // The search includes Now itself: from 300 it stays on the note there, and from 301 it moves
    // to 500. The result is 0 for a hit and 1 for none. The undeclared name in the first case
    // raises no syntax error, as it would in arithmetic.
    const struct {
        int32_t now;
        const char* program;
        const char* result;
        int32_t after;
    } cases[] = {
        {0, "(GotoSearch anything)", "0 ", 300},
        {300, "(GotoSearch 1)", "0 ", 300},
        {301, "(GotoSearch 1)", "0 ", 500},
        // Nothing after Now: no question, Now stays.
        {501, "(GotoSearch 1)", "1 ", 501},
    };
    for (const auto& c : cases) {
        song->SetNow(c.now);
        EXPECT_EQ(Run(c.program), c.result) << c.program << " from " << c.now;
        EXPECT_EQ(song->GetNow(), c.after) << c.program << " from " << c.now;
    }
    EXPECT_TRUE(host.pauses.empty());
    for (const char* program : {"(GotoSearchNext 1)", "(GotoSearch 1 2)"}) {
        EXPECT_EQ(Run(program), "#ERROR#") << program;
        // 42 characters end exactly after "arguments", so whatever the report adds after that is
        // not compared.
        EXPECT_EQ(Report().substr(0, 42), "KSP Error 003:\n  Wrong number of arguments") << program;
    }
}

}  // namespace
