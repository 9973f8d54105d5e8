// The built-in rows, their sort, search and dispatch.
#include "ksp/KspBuiltins.h"

#include "ksp/KspError.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspRunState.h"
#include "resources/CommandIds.h"

#include <cstring>

namespace {

// Holds the table of built-in names and carries out a form through its row. KspFindBuiltin sorts
// the table on first use and then bisects it; KspDispatch takes the row found, checks the argument
// count and calls either the handler or the menu command. Failures leave through KspRaise, and the
// code after those calls counts on it not returning.
constexpr KspHandler kNone = nullptr;

// In the stored order; KspSortBuiltins puts them in byte order.
KspBuiltin g_rows[kKspBuiltinCount] = {
    {"if", -1, KspIf, 0},
    {"do", -1, KspDo, 0},
    {"switch", -1, KspSwitch, 0},
    {"while", 2, KspWhile, 0},
    {"forEachEvent", 1, KspForEachEventForm, 0},
    {"=", 2, KspSet, 0},
    {"<", 2, KspCompare, 0},
    {">", 2, KspCompare, 0},
    {"<=", 2, KspCompare, 0},
    {">=", 2, KspCompare, 0},
    {"==", 2, KspCompare, 0},
    {"!=", 2, KspCompare, 0},
    {"&&", 2, KspCompare, 0},
    {"||", 2, KspCompare, 0},
    {"+", 2, KspArithmetic, 0},
    {"-", 2, KspArithmetic, 0},
    {"*", 2, KspArithmetic, 0},
    {"/", 2, KspArithmetic, 0},
    {"%", 2, KspArithmetic, 0},
    {"+=", 2, KspArithmetic, 0},
    {"-=", 2, KspArithmetic, 0},
    {"*=", 2, KspArithmetic, 0},
    {"/=", 2, KspArithmetic, 0},
    {"%=", 2, KspArithmetic, 0},
    {"random", 2, KspRandom, 0},
    {"++", 1, KspIncrement, 0},
    {"--", 1, KspIncrement, 0},
    {"index", 0, KspIndex, 0},
    {"delete", 0, KspDelete, 0},
    {"insert", -1, KspInsert, 0},
    {"meas", 1, KspTimePart, 0},
    {"beat", 1, KspTimePart, 0},
    {"tick", 1, KspTimePart, 0},
    {"makeTime", 3, KspMakeTime, 0},
    {"SetCurrentTrack", 1, KspSetCurrentTrack, 0},
    {"GetCurrentTrack", 0, KspGetCurrentTrack, 0},
    {"int", -1, KspDeclare, 0},
    {"word", -1, KspDeclare, 0},
    {"long", -1, KspDeclare, 0},
    {"dword", -1, KspDeclare, 0},
    {"string", -1, KspDeclare, 0},
    {"undef", 1, KspUndef, 0},
    {"message", -1, KspMessage, 0},
    {"pause", -1, KspPause, 0},
    {"format", -1, KspFormat, 0},
    {"getInt", 4, KspGetInt, 0},
    {"getWord", 4, KspGetWord, 0},
    {"getTime", 2, KspGetTime, 0},
    {"error", -1, KspError, 0},
    {"exit", 0, KspExit, 0},
    {"beep", 0, KspBeep, 0},
    {"include", 1, KspInclude, 0},
    {"delay", 1, KspDelay, 0},
    {"sendMIDI", -1, KspSendMidi, 0},
    {"DLL", -1, KspDll, 0},
    {"FileNew", -1, KspFileRow, 0},
    {"FileSave", 0, kNone, ID_FILE_SAVE},
    {"FileSaveAs", -1, KspFileRow, ID_FILE_SAVE_AS},
    {"FileOpen", -1, KspFileRow, ID_FILE_OPEN},
    {"FileMerge", -1, KspFileRow, 0},
    {"FileExtract", -1, KspFileRow, 0},
    {"EditCopy", -1, KspCopyOrCutInRange, ID_EDIT_COPY},
    {"EditCopy40", -1, KspRunCommand, ID_EDIT_COPY},
    {"EditCut", -1, KspCopyOrCutInRange, ID_EDIT_CUT},
    {"EditCut40", -1, KspRunCommand, ID_EDIT_CUT},
    {"EditDelete40", -1, KspRunCommand, ID_EDIT_DELETE},
    {"EditPaste", -1, KspPasteInRange, ID_EDIT_PASTE},
    {"EditPasteToTrack", -1, KspPasteInRange, 0},
    {"EditPaste40", -1, KspRunCommand, ID_EDIT_PASTE},
    {"EditQuantize", -1, KspRunCommandInRange, ID_EDIT_QUANTIZE},
    {"EditQuantize40", -1, KspRunCommand, ID_EDIT_QUANTIZE},
    {"EditSlide", -1, KspRunCommandInRange, ID_EDIT_SLIDE},
    {"EditSlide40", -1, KspRunCommand, ID_EDIT_SLIDE},
    {"EditTranspose", -1, KspRunCommandInRange, ID_EDIT_TRANSPOSE},
    {"EditTranspose40", -1, KspRunCommand, ID_EDIT_TRANSPOSE},
    {"EditLength", -1, KspRunCommandInRange, ID_EDIT_LENGTH},
    {"EditLength40", -1, KspRunCommand, ID_EDIT_LENGTH},
    {"EditControlFill", -1, KspRunCommand, ID_INSERT_CONTROLLERS},
    {"ResetFilter", 2, KspSetFilter, 0},
    {"SetFilterKind", 3, KspSetFilter, 0},
    {"SetFilterRange", 5, KspSetFilter, 0},
    {"Play", 0, kNone, ID_TRANSPORT_PLAY},
    {"Record", 0, kNone, ID_TRANSPORT_RECORD},
    {"Rewind", 0, kNone, ID_TRANSPORT_REWIND},
    {"GotoSearch", -1, KspGotoSearch, ID_GO_SEARCH},
    {"GotoSearchNext", -1, KspGotoSearch, ID_GO_SEARCH_NEXT},
    {"TrackName", -1, KspRunCommand, ID_TRACK_NAME},
    {"TrackActive", -1, KspRunCommand, ID_TRACK_STATUS},
    {"TrackArchive", -1, KspRunCommand, ID_TRACK_ARCHIVE},
    {"TrackKey+", -1, KspRunCommand, ID_TRACK_KEY_PLUS},
    {"TrackVel+", -1, KspRunCommand, ID_TRACK_VEL_PLUS},
    {"TrackTime+", -1, KspRunCommand, ID_TRACK_TIME_PLUS},
    {"TrackPort", -1, KspRunCommand, ID_TRACK_PORT},
    {"TrackChannel", -1, KspRunCommand, ID_TRACK_CHANNEL},
    {"TrackBank", -1, KspRunCommand, ID_TRACK_BANK},
    {"TrackPatch", -1, KspRunCommand, ID_TRACK_PATCH},
    {"TrackVolume", -1, KspRunCommand, ID_TRACK_VOLUME},
    {"TrackPan", -1, KspRunCommand, ID_TRACK_PAN},
    {"TrackSelect", -1, KspTrackSelect, 0},
    {"TrackClone", -1, KspTrackClone, ID_TRACK_CLONE},
    {"TrackArmAudio", 2, KspTrackArmAudio, 0},
    {"TrackSolo", -1, KspTrackSoloOrArm, ID_TRACK_SOLO},
    {"TrackRecordEnable", -1, KspTrackSoloOrArm, ID_TRACK_ARM},
    {"SettingsMetronome", 13, KspSettings, 0},
    {"SettingsMidiThru", 6, KspSettings, 0},
    {"SettingsMidiOut", 9, KspSettings, 0},
    {"SettingsMidiIn", 16, KspSettings, 0},
    {"SettingsRecordFilter", 8, KspSettings, 0},
    // The forms the program records for these commands, so that every recorded form replays;
    // without arguments too they run the command's own KSP execution, not its dialog.
    {"EditInterpolate", -1, KspRunCommand, 0},
    {"EditGrooveQuantize40", -1, KspRunCommand, 0},
    {"EditRetrograde40", -1, KspRunCommand, 0},
    {"EditVelocityScale40", -1, KspRunCommand, 0},
    {"EditFitToTime40", -1, KspRunCommand, 0},
    {"EditFitImprov40", -1, KspRunCommand, 0},
};

// Set once the table is in order. Rows do not move after that, so references returned by
// KspFindBuiltin keep naming the same built-in.
bool g_sorted = false;

// Byte order: punctuation, then upper-case names, then lower-case ones.
int Compare(const char* a, const char* b)
{
    return std::strcmp(a, b);  // strcmp compares as unsigned bytes
}

}  // namespace

// A Shell sort in place. With 114 rows the gaps are 57, 28, 14, 7, 3 and 1; the final pass with
// gap 1 is a plain insertion sort, which guarantees full order.
void KspSortBuiltins()
{
    if (g_sorted)
        return;
    for (int gap = kKspBuiltinCount / 2; gap > 0; gap /= 2)
        for (int i = gap; i < kKspBuiltinCount; ++i)
            for (int j = i; j >= gap && Compare(g_rows[j - gap].name, g_rows[j].name) > 0; j -= gap) {
                // Whole rows are swapped, so a name keeps its argument count, handler and command.
                KspBuiltin row = g_rows[j];
                g_rows[j] = g_rows[j - gap];
                g_rows[j - gap] = row;
            }
    g_sorted = true;
}

// Gives the first of kKspBuiltinCount rows. They are in stored order until the first sort, so an
// index taken before it may mean another row afterwards.
const KspBuiltin* KspGetBuiltins()
{
    return g_rows;
}

// Bisects by exact, case-sensitive name. The returned reference points into the table itself, not
// to a copy.
const KspBuiltin& KspFindBuiltin(const char* name)
{
    KspSortBuiltins();
    // Row 0 needs its own test, because the bisection never compares it: middle reaches 0 only
    // when the bounds have met, and then only row 1 is tried.
    if (Compare(name, g_rows[0].name) == 0)
        return g_rows[0];
    int low = 0, high = kKspBuiltinCount - 1;
    int middle = (low + high) / 2;
    int c = Compare(name, g_rows[middle].name);
    while (c != 0) {
        if (c < 0)
            high = middle;
        else
            low = middle;
        middle = (low + high) / 2;
        // The bounds are now neighbours, with middle equal to low, so only the row above remains.
        // This is how the last row is found: high starts at 113 uncompared, the bounds close in to
        // 112 and 113, and row 113 is tested here.
        if (middle == low || middle == high) {
            if (Compare(name, g_rows[middle + 1].name) == 0)
                return g_rows[middle + 1];
            // Has to leave the function, since the bounds can no longer move and the loop would
            // otherwise repeat without end.
            KspRaise(KSP_ERR_UNKNOWN_PROCEDURE, name);
        }
        c = Compare(name, g_rows[middle].name);
    }
    return g_rows[middle];
}

// Chooses between handler and menu command. A row without a command always goes to its handler; a
// row with one uses the handler only when the form has arguments.
KspValue KspDispatch(const KspBuiltin& row, int count, char** tokens, CKspSymbolTable& table)
{
    // count includes the name itself: "while" takes 2 arguments and so needs a count of 3.
    if (row.args != -1 && count - 1 != row.args)
        KspRaise(KSP_ERR_ARG_COUNT, row.name);
    // Rows without a command return from this block, so the body restriction below does not apply
    // to them.
    if (row.commandId == 0) {
        if (!row.handler)
            KspRaise(KSP_ERR_MISC, row.name);
        return row.handler(count, tokens, table);
    }
    // Rows with a menu command are refused while insideBody is set, whether or not they have
    // arguments.
    if (KspState().insideBody)
        KspRaise(KSP_ERR_NOT_IN_BODY, row.name);
    // "EditCopy" alone has a count of 1 and runs ID_EDIT_COPY below; with arguments it goes to
    // KspCopyOrCutInRange. Rows such as "Play" have no handler, but their argument count of 0
    // already keeps them out of here.
    if (count != 1 && row.handler)
        return row.handler(count, tokens, table);
    // Without arguments the built-in is its menu command, run as the menu runs it.
    IKspHost& host = IKspHost::Get();
    // A command that the menu could not run now raises an error, so the script does not carry on
    // as if it had been done.
    if (!host.IsMainWindowEnabled() || !host.IsCommandEnabled(row.commandId))
        KspRaise(KSP_ERR_DISABLED, row.name);
    host.RunCommand(row.commandId);
    host.SetWaitCursor();
    // A menu command yields no value of its own, so the form evaluates to nil.
    return KspState().nil;
}
