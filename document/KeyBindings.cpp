/*
 * Binds keys to commands and files: a slot stands for one key combination, and a filled one holds
 * either an index into kBindableCommands or a file kind with an atom that names the file.
 * SlotOfKey turns a key into its slot, and RunBinding takes a code and acts on it through m_host.
 * Load and Save keep the slots as text lines. The slots own one atom reference per file binding,
 * so changes go through SetSlot. BuildBindingList offers the bindable commands found in a menu.
 */
#include "document/KeyBindings.h"

#include "QRVUtil/ResModule.h"
#include "editing/CommandText.h"
#include "platform/sys/File.h"
#include "resources/CommandIds.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Indexes are what codes, panel actions and control-surface mappings hold: never reorder.
const int kBindableCommands[kBindableCommandCount] = {
    -1, ID_FILE_NEW_FROM_TEMPLATE, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,                           //   0
    -1, -1, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, ID_FILE_PRINT_SETUP,                                    //   5
    ID_APP_EXIT, ID_APP_ABOUT, ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE2, ID_FILE_MRU_FILE3,                   //  10
    ID_FILE_MRU_FILE4, ID_TRANSPORT_PLAY, ID_TRANSPORT_RECORD, ID_TRANSPORT_REWIND, ID_STEP_RECORD,       //  15
    ID_RECORD_OPTIONS, ID_REJECT_LOOP_TAKE, ID_AUTO_SHUTTLE, -1, -1,                                      //  20
    -1, ID_SELECT_FROM_NOW, ID_SELECT_THRU_NOW, ID_SELECT_FROM_START, ID_SELECT_THRU_END,                 //  25
    ID_SELECT_ALL, ID_SELECT_NONE, ID_GO_TIME, ID_GO_FROM, ID_GO_THRU,                                    //  30
    ID_GO_BEGINNING, ID_GO_END, ID_GO_PREVIOUS_MEASURE, ID_GO_NEXT_MEASURE, ID_GO_SEARCH,                 //  35
    ID_GO_SEARCH_NEXT, ID_EDIT_UNDO, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE,                            //  40
    -1, ID_EDIT_QUANTIZE, ID_EDIT_INTERPOLATE, ID_EDIT_LENGTH, ID_EDIT_SLIDE,                             //  45
    ID_EDIT_RETROGRADE, ID_EDIT_TRANSPOSE, ID_EDIT_FIT_TO_TIME, ID_EDIT_FIT_IMPROVISATION, ID_TOOLS_RUN_KSP, //  50
    ID_INSERT_CONTROLLERS, ID_TRACK_NAME, ID_TRACK_MUTE, ID_TRACK_ARCHIVE, -1,                            //  55
    ID_TRACK_TIME_PLUS, ID_TRACK_KEY_PLUS, ID_TRACK_VEL_PLUS, ID_TRACK_PORT, ID_TRACK_CHANNEL,            //  60
    ID_TRACK_PATCH, ID_TRACK_VOLUME, ID_TRACK_PAN, ID_TRACK_CLONE, ID_TRACK_KILL,                         //  65
    ID_TRACK_WIPE, ID_TRACK_SORT, ID_TRACK_SOLO, ID_TRACK_UNSOLO, ID_VIEW_EVENT_LIST,                     //  70
    ID_VIEW_PIANO_ROLL, ID_VIEW_STAFF, -1, -1, -1,                                                        //  75
    -1, -1, -1, -1, ID_WINDOW_TILE_HORZ,                                                                  //  80
    ID_WINDOW_TILE_VERT, ID_WINDOW_CASCADE, -1, ID_WINDOW_ARRANGE, ID_TOOLS_PROJECT_OPTIONS,              //  85
    ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_GLOBAL_OPTIONS, //  90
    ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_PROJECT_OPTIONS, ID_TOOLS_GLOBAL_OPTIONS, ID_TOOLS_MIDI_DEVICES, -1, //  95
    ID_TOOLS_KEY_BINDINGS, ID_TOOLS_INI_FILE, ID_TOOLS_COLORS, ID_VIEW_TEMPO, ID_VIEW_METER_KEY,          // 100
    ID_VIEW_MARKERS, ID_VIEW_CONSOLE, ID_VIEW_PLAY_LIST, ID_VIEW_SYSX, ID_VIEW_KSP,                       // 105
    ID_UPDATE_PATCH_CACHE, ID_EDIT_SCALE_VELOCITY, -1, ID_TRANSPORT_RESET, 1,                             // 110
    6, 7, 2, ID_INSERT_BANK_PATCH, ID_INSERT_WAVE_FILE,                                                   // 115
    ID_INSERT_TEMPO_CHANGE, ID_INSERT_METER_KEY_CHANGE, -1, ID_INSERT_TEMPOS, ID_EDIT_GROOVE_QUANTIZE,    // 120
    ID_FILE_INFO, ID_TRACK_BANK, ID_VIEW_LYRICS, ID_VIEW_BIG_TIME, -1,                                    // 125
    ID_AUDIO_REVERSE, ID_AUDIO_REMOVE_SILENCE, ID_AUDIO_EXTRACT_TIMING, ID_AUDIO_LOUDER, ID_AUDIO_QUIETER, // 130
    ID_AUDIO_NORMALIZE, ID_AUDIO_FADE, ID_AUDIO_CROSSFADE, ID_AUDIO_GRAPHIC_EQ, ID_AUDIO_PARAMETRIC_EQ,   // 135
    ID_AUDIO_SPLIT, ID_AUDIO_COMBINE, ID_SELECT_BY_FILTER, ID_SELECT_BY_TIME, ID_COMPACT_AUDIO_DATA,      // 140
    ID_CLEAN_AUDIO_DISK, ID_FILE_EXPORT_AUDIO, ID_VIEW_AUDIO, ID_VIEW_CONSOLE, ID_TOOLS_AUDIO_OPTIONS,    // 145
    ID_VIEW_LAYOUTS, ID_INSERT_MARKER, ID_EDIT_REDO, ID_TOOLS_GLOBAL_OPTIONS, ID_VIEW_PANEL,              // 150
    ID_TEMPO_RATIO_1, ID_TEMPO_RATIO_2, ID_TEMPO_RATIO_3, ID_VIEW_EFFECTS, ID_MIXDOWN_AUDIO,              // 155
    ID_TOOLS_GLOBAL_OPTIONS, ID_TOOLS_VIRTUAL_PIANO, ID_TOOLS_SOUNDFONTS, ID_SEND, ID_EDIT_DELETE,        // 160
    ID_EDIT_CREATE_CLIPS, ID_TOOLS_AUDIO_HARDWARE, ID_AUDIO_PITCH_DETECTION, ID_GO_PREVIOUS_MARKER, ID_GO_NEXT_MARKER, // 165
    ID_TRANSPORT_STOP, ID_TRACK_SOURCES, ID_TRACK_ARM, ID_FILE_CLOSE, ID_EDIT_HISTORY,                    // 170
    ID_INSERT_TIME, ID_TOOLS_INSTRUMENTS, ID_TOOLBAR_STANDARD, ID_TOOLBAR_LOOP, ID_TOOLBAR_MARKERS,       // 175
    ID_TOOLBAR_POSITION, ID_TOOLBAR_RECORD, ID_TOOLBAR_SELECT, ID_TOOLBAR_SYNC, ID_TOOLBAR_TEMPO,         // 180
    ID_TOOLBAR_TRANSPORT, ID_TOOLBAR_TRANSPORT_LARGE, ID_TOOLBAR_VIEWS, ID_HELP_TOPICS, ID_HELP_README,   // 185
    ID_HELP_QUICK_START, ID_HELP_TIP_OF_THE_DAY, ID_HELP_WEB_SITE, ID_VIEW_VIDEO, ID_INSERT_VIDEO_FILE,   // 190
    ID_FILE_EXPORT_VIDEO,                                                                                 // 195
};

const int kRunKspCommand = ID_TOOLS_RUN_KSP;
const int kVirtualPianoCommand = ID_TOOLS_VIRTUAL_PIANO;

std::string ResText(int id)
{
    char buffer[256];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The host presses these in a dialog instead of posting them as commands; they sit at indexes 114
// to 117 of the table.
bool IsDialogButton(int id) { return id == 1 || id == 2 || id == 6 || id == 7; }

// Save writes these words and Load compares against the same three, so a change here must be made
// there too.
const char* KindName(uint32_t low)
{
    switch (low) {
    case kBindKspFile: return "ksp";
    case kBindLayoutFile: return "layout";
    case kBindPanelFile: return "panel";
    default: return nullptr;
    }
}

} // namespace

// The name is joined to a folder and written on one line by Save. A slash or ".." could lead out
// of the folder, a newline would split the line, and a zero byte would end the path early in C
// calls. "a..b" is refused too, as ".." counts anywhere; 255 is also the longest name
// GlobalAddAtom takes.
bool IsSafeBindingName(const std::string& name)
{
    return !name.empty() && name.size() <= 255 && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos &&
           name.find('\n') == std::string::npos;
}

CKeyBindings::CKeyBindings()
{
    for (BindingCode& slot : m_slots)
        slot = kBindingEmpty;
}

CKeyBindings::~CKeyBindings()
{
    // The atom table is process-wide, so references not given back here would keep their names in
    // it.
    ClearSlots();
}

// 0 means not bindable, since index 0 holds -1. An id listed more than once gives its lowest
// index: ID_VIEW_CONSOLE is at 106 and 148 and answers 106.
int CKeyBindings::CommandIndex(int id)
{
    if (id <= 0)
        return 0;
    for (int i = 1; i < kBindableCommandCount; ++i)
        if (kBindableCommands[i] == id)
            return i;
    return 0;
}

int CKeyBindings::CommandAt(int index)
{
    return index < 0 || index >= kBindableCommandCount ? -1 : kBindableCommands[index];
}

// Slots 0 to 25 are Ctrl+A to Ctrl+Z; from 26 on, each function key has three slots: plain, Ctrl
// and Shift. Slot 30 gives (30 - 26) / 3 = 1, which is F2, and remainder 1, so it is Ctrl+F2.
SAccelKey CKeyBindings::SlotKey(int slot)
{
    if (slot < 0 || slot >= kKeySlotCount)
        return {};
    if (slot < 26)
        return {FCONTROL, uint16_t('A' + slot)};
    const int k = (slot - 26) / 3;
    static const uint8_t kFlags[3] = {FVIRTKEY, FVIRTKEY | FCONTROL, FVIRTKEY | FSHIFT};
    return {kFlags[(slot - 26) % 3], uint16_t(VK_F1 + k)};
}

// The inverse of SlotKey, with -1 for a key that has no slot.
int CKeyBindings::SlotOfKey(SAccelKey key)
{
    // Letters are the same code as characters and as virtual keys.
    if (key.key >= 'A' && key.key <= 'Z')
        return (key.flags & FCONTROL) ? key.key - 'A' : -1;
    if (!(key.flags & FVIRTKEY) || key.key < VK_F1 || key.key > VK_F12)
        return -1;
    // Ctrl is tested before Shift, so Ctrl+Shift+F2 lands on 30, the slot of Ctrl+F2.
    const int base = 26 + 3 * (key.key - VK_F1);
    if (key.flags & FCONTROL)
        return base + 1;
    if (key.flags & FSHIFT)
        return base + 2;
    return base;
}

BindingCode CKeyBindings::GetSlot(int slot) const
{
    return slot >= 0 && slot < kKeySlotCount ? m_slots[slot] : kBindingEmpty;
}

void CKeyBindings::SetSlot(int slot, BindingCode code)
{
    if (slot < 0 || slot >= kKeySlotCount)
        return;
    // The slot owns a reference to the atom in its code, and an incoming file code must bring its
    // own. Storing a slot's present file code again therefore needs a second reference first, or
    // the atom may be freed while still in use.
    if (IsFileBinding(m_slots[slot]))
        GlobalDeleteAtom(BindingAtom(m_slots[slot]));
    m_slots[slot] = code;
}

void CKeyBindings::ClearSlots()
{
    for (int i = 0; i < kKeySlotCount; ++i)
        SetSlot(i, kBindingEmpty);
}

bool CKeyBindings::KeyForCommand(int id, SAccelKey* key) const
{
    // The lowest slot wins when several hold the command. File bindings are passed over, as their
    // low part is a kind and not a table index.
    for (int i = 0; i < kKeySlotCount; ++i) {
        const BindingCode code = m_slots[i];
        if (code == kBindingEmpty || BindingAtom(code) != 0)
            continue;
        // The test id > 0 keeps an id of -1 from matching a table entry that has no command.
        if (CommandAt(int(BindingLow(code))) == id && id > 0) {
            if (key)
                *key = SlotKey(i);
            return true;
        }
    }
    return false;
}

bool CKeyBindings::CommandForKey(SAccelKey key, int* id) const
{
    const int slot = SlotOfKey(key);
    if (slot < 0)
        return false;
    const BindingCode code = m_slots[slot];
    const int command = BindingAtom(code) == 0 ? CommandAt(int(BindingLow(code))) : -1;
    if (command <= 0)
        return false;
    if (id)
        *id = command;
    return true;
}

int CKeyBindings::RunBinding(BindingCode code)
{
    // If a host call leads back here while a binding is still running, the nested one is refused
    // with a beep and 0.
    if (m_running) {
        if (m_host)
            m_host->Beep();
        return 0;
    }
    m_running = true;
    const int answer = DoRunBinding(code);
    m_running = false;
    return answer;
}

// Answers 2 when the host took the action, 1 when it could not be done (no host, command disabled,
// file failed) and 0 for a code that is neither a command nor a file.
int CKeyBindings::DoRunBinding(BindingCode code)
{
    const int id = BindingAtom(code) == 0 ? CommandAt(int(BindingLow(code))) : -1;
    // Dialog buttons come first because their ids are above 0 and would otherwise be posted as
    // commands.
    if (IsDialogButton(id))
        return m_host && m_host->PressDialogButton(id) ? 2 : 1;
    if (id > 0) {
        // Virtual Piano starts from a binding even while its menu item or the main window is disabled.
        if (!m_host || (id != kVirtualPianoCommand && !m_host->CanRunCommand(id)))
            return 1;
        m_host->PostCommand(id);
        return 2;
    }
    if (!IsFileBinding(code))
        return 0;
    switch (BindingLow(code)) {
    case kBindKspFile:
        // Running a ksp file depends on the same state as its menu command; layouts and panels
        // have no such test.
        if (!m_host || !m_host->CanRunCommand(kRunKspCommand))
            return 1;
        return RunFileBinding(code, "KspFolder", "", 127);
    case kBindLayoutFile:
        return RunFileBinding(code, "LayoutFolder", ".TunemillWindowLayout", 255);
    default:
        return RunFileBinding(code, "PanelFolder", ".TunemillPanelcraft", 255);
    }
}

int CKeyBindings::RunFileBinding(BindingCode code, const char* folder, const char* extension, size_t maxName)
{
    if (!m_host)
        return 1;
    const std::string name = GlobalGetAtomName(BindingAtom(code), maxName);
    // A name that could climb out of its folder is never opened.
    if (!IsSafeBindingName(name))
        return 1;
    const std::string dir = m_host->ConfiguredFolder(folder);
    std::string path = dir;
    // The slash is added only when missing; an empty folder gets none, since "/name" would mean
    // the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name + extension;
    bool ok = false;
    switch (BindingLow(code)) {
    case kBindKspFile: ok = m_host->RunKspFile(path); break;
    case kBindLayoutFile: ok = m_host->OpenLayoutFile(path); break;
    default: ok = m_host->OpenPanelFile(path); break;
    }
    return ok ? 2 : 1;
}

bool CKeyBindings::Load(const std::string& path)
{
    std::ifstream in(path);
    // Tested before the slots are cleared, so a file that cannot be opened leaves the present
    // bindings alone.
    if (!in)
        return false;
    ClearSlots();
    std::string line;
    // Unusable lines are skipped one by one and the rest still load. "30 command 3" binds slot 30,
    // Ctrl+F2, to ID_FILE_SAVE. A later usable line for the same slot replaces the earlier one.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int slot = -1;
        std::string kind;
        if (!(fields >> slot >> kind) || slot < 0 || slot >= kKeySlotCount)
            continue;
        if (kind == "command") {
            int index = 0;
            if (fields >> index && CommandAt(index) > 0)
                SetSlot(slot, MakeBindingCode(uint32_t(index)));
            continue;
        }
        uint32_t low = 0;
        if (kind == "ksp")
            low = kBindKspFile;
        else if (kind == "layout")
            low = kBindLayoutFile;
        else if (kind == "panel")
            low = kBindPanelFile;
        else
            continue;
        std::string name;
        // Reading to the end of the line keeps spaces inside a file name, where >> would stop.
        std::getline(fields >> std::ws, name);
        if (!IsSafeBindingName(name))
            continue;
        // The reference counted by GlobalAddAtom passes to the slot, and SetSlot gives it back
        // when the slot changes. A full table answers 0 and leaves the slot as it was.
        if (ATOM atom = GlobalAddAtom(name))
            SetSlot(slot, MakeBindingCode(low, atom));
    }
    return true;
}

bool CKeyBindings::Save(const std::string& path) const
{
    std::string text = "# hearthdesk key bindings: slot, kind, command index or file name\n";
    for (int i = 0; i < kKeySlotCount; ++i) {
        const BindingCode code = m_slots[i];
        if (code == kBindingEmpty)
            continue;
        if (BindingAtom(code) == 0) {
            // The index is written and not the command id, so a saved file depends on the order of
            // kBindableCommands.
            if (CommandAt(int(BindingLow(code))) > 0)
                text += std::to_string(i) + " command " + std::to_string(BindingLow(code)) + "\n";
            continue;
        }
        const char* kind = KindName(BindingLow(code));
        const std::string name = GlobalGetAtomName(BindingAtom(code));
        if (kind && IsSafeBindingName(name))
            text += std::to_string(i) + " " + kind + " " + name + "\n";
    }
    // The old list stays in place until the new one is whole on disk.
    return WriteWholeFileSafely(path, text.data(), text.size());
}

// Menu order is kept after a fixed head: an entry with an empty code, the four dialog buttons, and
// a second entry with an empty code. Only command codes are made, so the list starts without atom
// references.
std::vector<SBindingEntry> BuildBindingList(const std::vector<SMenuNode>& menu)
{
    std::vector<SBindingEntry> entries;
    entries.push_back({ResText(16559), kBindingEmpty});
    const std::pair<int, int> buttons[] = {{16560, 1}, {16562, 6}, {16563, 7}, {16561, 2}};
    for (auto [text, id] : buttons)
        entries.push_back({ResText(text), MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(id)))});
    entries.push_back({ResText(16564), kBindingEmpty});

    // A function object can call itself through (*this), which carries the path into submenus:
    // Print inside File is listed as "File | Print".
    struct SWalk {
        std::vector<SBindingEntry>& out;
        void operator()(const std::vector<SMenuNode>& items, const std::string& path)
        {
            for (const SMenuNode& item : items) {
                char buffer[32];
                CopyTextCut(buffer, sizeof buffer, item.text.c_str());
                CleanMenuText(buffer);
                if (!item.items.empty()) {
                    (*this)(item.items, path + buffer + " | ");
                    continue;
                }
                // These four take fixed resource texts, 16554 to 16557, in place of the menu's
                // text and path; the ids must be consecutive for the offset to fit.
                if (item.id >= ID_FILE_MRU_FILE1 && item.id <= ID_FILE_MRU_FILE4) {
                    out.push_back({ResText(16554 + item.id - ID_FILE_MRU_FILE1),
                                   MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(item.id)))});
                    continue;
                }
                if (int index = CKeyBindings::CommandIndex(item.id); index > 0)
                    out.push_back({path + buffer, MakeBindingCode(uint32_t(index))});
            }
        }
    };
    SWalk{entries}(menu, "");
    return entries;
}

// The first match wins: an empty code finds entry 0 and not the second empty one from
// BuildBindingList.
int FindBindingEntry(const std::vector<SBindingEntry>& entries, BindingCode code)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].data == code)
            return int(i);
    return -1;
}

// Gives back one reference for each file entry, so whoever adds such an entry must have counted
// one for it. The entries are not changed, so a second call would take references held by others.
void ReleaseBindingList(const std::vector<SBindingEntry>& entries)
{
    for (const SBindingEntry& e : entries)
        if (IsFileBinding(e.data))
            GlobalDeleteAtom(BindingAtom(e.data));
}
