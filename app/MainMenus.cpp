/*
 * Holds the main window's menus as constant arrays and hands them out through a few lookup
 * functions. Each id array is wrapped in an SMenuDef that points at it and carries its length, and
 * the menu bars are arrays of those. The definitions only point at the arrays and copy nothing, so
 * everything lives in static storage and callers free nothing. Texts are looked up separately by
 * id through MainMenuText, which puts a small table of main-menu wordings before the general
 * command table.
 */
#include "app/MainMenus.h"

#include "resources/CommandIds.h"
#include "resources/CommandTable.h"

#include <iterator>

namespace {

// The list must be a real array declared above its use, since std::size does not compile on a
// pointer. The count includes the separators, and the sub-menu fields keep their defaults of null
// and 0.
#define MENU(title, list) {title, list, int(std::size(list))}
// The recent-file places; those the list leaves empty are hidden (RecentFileMenu.h).
#define RECENT_FILES ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE2, ID_FILE_MRU_FILE3, ID_FILE_MRU_FILE4, \
                     ID_FILE_MRU_FILE5, ID_FILE_MRU_FILE6, ID_FILE_MRU_FILE7, ID_FILE_MRU_FILE8
#define MENU_WITH_SUBS(title, list, subs) {title, list, int(std::size(list)), subs, int(std::size(subs))}

const int kFile[] = {ID_FILE_NEW, ID_FILE_NEW_FROM_TEMPLATE, ID_FILE_OPEN, ID_FILE_CLOSE, 0, ID_FILE_SAVE,
                     ID_FILE_SAVE_AS, 0, ID_FILE_EXPORT_AUDIO, ID_FILE_EXPORT_VIDEO, 0, ID_FILE_INFO, 0,
                     ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, ID_FILE_PRINT_SETUP, 0, RECENT_FILES, 0, ID_APP_EXIT};
const int kFileNoDoc[] = {ID_FILE_NEW, ID_FILE_NEW_FROM_TEMPLATE, ID_FILE_OPEN, 0, RECENT_FILES, 0, ID_APP_EXIT};

const int kSelect[] = {ID_SELECT_ALL, ID_SELECT_NONE, 0, ID_SELECT_BY_FILTER, ID_SELECT_BY_TIME, ID_SELECT_SIBLINGS,
                       0, ID_SELECT_FROM_NOW, ID_SELECT_THRU_NOW, ID_SELECT_FROM_START, ID_SELECT_THRU_END};
const int kAudio[] = {ID_AUDIO_COMBINE, ID_AUDIO_REMOVE_SILENCE, ID_AUDIO_EXTRACT_TIMING, ID_AUDIO_PITCH_DETECTION, 0,
                      ID_AUDIO_GRAPHIC_EQ, ID_AUDIO_PARAMETRIC_EQ, 0, ID_AUDIO_LOUDER, ID_AUDIO_QUIETER,
                      ID_AUDIO_NORMALIZE, 0, ID_AUDIO_FADE, ID_AUDIO_CROSSFADE, ID_AUDIO_REVERSE};
// The order matters: SubMenuItem(0) in kEdit is stored as -1 and SubMenuIndex turns it back into
// 0, Select; SubMenuItem(1) is -2 and gives 1, Audio. Reordering these entries swaps the sub-menus
// without any compile error.
const SMenuDef kEditSubs[] = {MENU("Se&lect", kSelect), MENU("&Audio", kAudio)};
// The two plug-in root ids at the end are placeholders that give way to the plug-ins' popups when
// the menu opens, so they must stay in this list.
const int kEdit[] = {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_HISTORY, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                     ID_EDIT_DELETE, 0, SubMenuItem(0), 0,
                     ID_EDIT_SLIDE, ID_EDIT_QUANTIZE, ID_EDIT_GROOVE_QUANTIZE, ID_EDIT_INTERPOLATE, ID_EDIT_LENGTH, ID_EDIT_RETROGRADE, ID_EDIT_TRANSPOSE, ID_EDIT_SCALE_VELOCITY, ID_EDIT_FIT_TO_TIME, ID_EDIT_FIT_IMPROVISATION, 0, ID_EDIT_CREATE_CLIPS, 0,
                     SubMenuItem(1), ID_MIDI_PLUGIN_ROOT, ID_AUDIO_PLUGIN_ROOT};

// This order differs from the bars' creation order, where Sync comes after the ten toolbars; match
// a toggle to its bar by id and not by position.
const int kToolbarToggles[] = {ID_VIEW_TOOLBARS, 0, ID_TOOLBAR_STANDARD, ID_TOOLBAR_LOOP, ID_TOOLBAR_MARKERS,
                               ID_TOOLBAR_METRONOME, ID_TOOLBAR_POSITION, ID_TOOLBAR_RECORD, ID_TOOLBAR_SELECT,
                               ID_TOOLBAR_SYNC, ID_TOOLBAR_TEMPO, ID_TOOLBAR_TRANSPORT,
                               ID_TOOLBAR_TRANSPORT_LARGE, ID_TOOLBAR_VIEWS};
const int kView[] = {ID_VIEW_PIANO_ROLL, ID_VIEW_EVENT_LIST, ID_VIEW_STAFF, ID_VIEW_AUDIO, ID_VIEW_LYRICS,
                     ID_VIEW_PANEL, 0, ID_VIEW_CONSOLE, ID_VIEW_VIDEO, ID_VIEW_BIG_TIME, ID_VIEW_MARKERS,
                     ID_VIEW_TEMPO, ID_VIEW_METER_KEY, ID_VIEW_SYSX,
                     0, ID_VIEW_TOOLBARS, ID_VIEW_LAYOUTS};
const int kViewNoDoc[] = {ID_VIEW_TOOLBARS};
const int kInsert[] = {ID_INSERT_BANK_PATCH, ID_INSERT_METER_KEY_CHANGE, ID_INSERT_TEMPO_CHANGE, ID_INSERT_TIME,
                       ID_INSERT_MARKER, 0, ID_INSERT_WAVE_FILE, ID_INSERT_VIDEO_FILE, 0, ID_INSERT_CONTROLLERS,
                       ID_INSERT_TEMPOS};
const int kRealtime[] = {ID_TRANSPORT_PLAY, ID_TRANSPORT_STOP, ID_TRANSPORT_RECORD, ID_TRANSPORT_REWIND, 0,
                         ID_STEP_RECORD, ID_RECORD_OPTIONS, ID_REJECT_LOOP_TAKE, ID_AUTO_SHUTTLE, 0,
                         ID_TEMPO_RATIO_1, ID_TEMPO_RATIO_2, ID_TEMPO_RATIO_3, 0, ID_UPDATE_PATCH_CACHE, ID_TRANSPORT_RESET};
const int kGo[] = {ID_GO_TIME, ID_GO_FROM, ID_GO_THRU, ID_GO_BEGINNING, ID_GO_END, ID_GO_PREVIOUS_MEASURE,
                   ID_GO_NEXT_MEASURE, 0, ID_GO_PREVIOUS_MARKER, ID_GO_NEXT_MARKER, 0, ID_GO_SEARCH,
                   ID_GO_SEARCH_NEXT};
const int kTrack[] = {ID_TRACK_NAME, ID_TRACK_PORT, ID_TRACK_SOURCES, ID_TRACK_CHANNEL, ID_TRACK_KEY_PLUS,
                      ID_TRACK_VEL_PLUS, ID_TRACK_TIME_PLUS, ID_TRACK_BANK, ID_TRACK_PATCH, ID_TRACK_VOLUME,
                      ID_TRACK_PAN, 0,
                      ID_TRACK_STATUS, ID_TRACK_MUTE, ID_TRACK_ARCHIVE, ID_TRACK_SOLO, ID_TRACK_UNSOLO, ID_TRACK_ARM, 0, ID_TRACK_CLONE, ID_TRACK_KILL, ID_TRACK_WIPE, ID_TRACK_SORT};
// Both menu bars use this list, so a change here also shows while no song is open.
const int kTools[] = {ID_TOOLS_COLORS, ID_TOOLS_MIDI_DEVICES, ID_TOOLS_AUDIO_HARDWARE, ID_TOOLS_AUDIO_OPTIONS,
                      ID_TOOLS_INSTRUMENTS, ID_TOOLS_KEY_BINDINGS, ID_TOOLS_INI_FILE, 0, ID_COMPACT_AUDIO_DATA,
                      ID_CHANGE_AUDIO_FORMAT, ID_CLEAN_AUDIO_DISK, ID_MIXDOWN_AUDIO, ID_TOOLS_SOUNDFONTS,
                      0, ID_TOOLS_RUN_KSP, ID_TOOLS_TEST_AUTOMATION, 0, ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_GLOBAL_OPTIONS, 0, ID_TOOLS_VIRTUAL_PIANO};
const int kWindow[] = {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WINDOW_ARRANGE};
const int kHelp[] = {ID_HELP_TOPICS, ID_HELP_README, ID_HELP_QUICK_START, ID_HELP_TIP_OF_THE_DAY, 0, ID_APP_ABOUT};

// Position counts here: kPlugInMenuPlace (1) must land on Edit and kToolsMenuPlace (7) on Tools. A
// menu inserted before either one shifts it, and the constants in the header must then change too.
// Tools takes O as its mnemonic because Track already has T.
const SMenuDef kSongMenus[] = {
    MENU("&File", kFile),         MENU_WITH_SUBS("&Edit", kEdit, kEditSubs), MENU("&View", kView),
    MENU("&Insert", kInsert),     MENU("&Realtime", kRealtime),              MENU("&Go", kGo),
    MENU("&Track", kTrack),       MENU("T&ools", kTools),                    MENU("&Window", kWindow),
    MENU("&Help", kHelp),
};

// The place constants do not fit this shorter bar: place 1 is View here, Tools sits at 2, and
// there is no place 7.
const SMenuDef kNoDocMenus[] = {
    MENU("&File", kFileNoDoc), MENU("&View", kViewNoDoc), MENU("T&ools", kTools), MENU("&Help", kHelp),
};

const SMenuDef kContext = MENU("Toolbars", kToolbarToggles);

// Only commands whose main-menu wording differs belong here; the other ids fall through to the
// command table.
const SCommandInfo kMainMenuTexts[] = {
    {ID_INSERT_MARKER, "Ma&rker...\tF11", ""},
    {ID_AUTO_SHUTTLE, "&Loop and Auto Shuttle...", ""},
    {ID_RECORD_OPTIONS, "Re&cord Options...", ""},
};

} // namespace

const char* MainMenuText(int id)
{
    // The special wordings are searched first so that they win: ID_INSERT_MARKER gives
    // "Ma&rker...\tF11" whatever the command table holds for it.
    for (const SCommandInfo& info : kMainMenuTexts)
        if (info.id == id)
            return info.menuText;
    const SCommandInfo* info = FindCommandInfo(id);
    // Null means that neither table knows the id, so a caller must check before using the text.
    return info ? info->menuText : nullptr;
}

const SMenuDef* GetSongMenus(int* count)
{
    *count = int(std::size(kSongMenus));
    // The count is written unconditionally, so the pointer must not be null; it is the only way to
    // learn the array's length, as no end marker follows the last menu.
    return kSongMenus;
}

const SMenuDef* GetNoDocumentMenus(int* count)
{
    *count = int(std::size(kNoDocMenus));
    return kNoDocMenus;
}

const SMenuDef& GetToolbarContextMenu()
{
    return kContext;
}
