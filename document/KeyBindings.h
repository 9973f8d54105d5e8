// The user-assignable keys and the catalogue of bindable actions. An action is a BindingCode: an
// index into the fixed table of bindable commands, or a KSP program, window layout or panel file
// named by an atom. The 62 key slots are Ctrl+A..Ctrl+Z and F1..F12 alone, with Ctrl and with Shift.
#pragma once

#include "document/GlobalAtoms.h"

#include <cstdint>
#include <string>
#include <vector>

using BindingCode = uint32_t;

enum EBindingKind : uint32_t {
    kBindKspFile = 0xFFFF,  // with an atom: run the KSP program file; without: an empty slot
    kBindLayoutFile = 0xFFFE,
    kBindPanelFile = 0xFFFD,
};

inline constexpr BindingCode kBindingEmpty = 0xFFFF;
inline constexpr int kBindableCommandCount = 196;
inline constexpr int kKeySlotCount = 62;

constexpr BindingCode MakeBindingCode(uint32_t low, ATOM atom = 0) { return (uint32_t(atom) << 16) | (low & 0xFFFF); }
constexpr uint32_t BindingLow(BindingCode code) { return code & 0xFFFF; }
constexpr ATOM BindingAtom(BindingCode code) { return ATOM(code >> 16); }
// A KSP-file, layout or panel code that carries a name.
constexpr bool IsFileBinding(BindingCode code)
{
    return BindingAtom(code) != 0 && BindingLow(code) >= kBindPanelFile;
}

// Accelerator flags and keys as an accelerator table holds them.
enum EAccelFlags : uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_F12 = 0x7B;

struct SAccelKey {
    uint8_t flags = 0;
    uint16_t key = 0;
    bool operator==(const SAccelKey&) const = default;
};

// What running a binding needs of the application, installed by it.
class IBindingHost {
public:
    virtual ~IBindingHost() = default;
    // The main window is enabled and the command's update handler enables it.
    virtual bool CanRunCommand(int id) = 0;
    // Queues the command for the main window, as an accelerator would.
    virtual void PostCommand(int id) = 0;
    // Presses the button of the active dialog of the main window; false when there is none.
    virtual bool PressDialogButton(int id) = 0;
    // Runs a KSP program file on the active project; false when it did not run.
    virtual bool RunKspFile(const std::string& path) = 0;
    // Opens a window layout (closing the project's views first when the options say so) or a
    // panel file for the active project; false when it did not open.
    virtual bool OpenLayoutFile(const std::string& path) = 0;
    virtual bool OpenPanelFile(const std::string& path) = 0;
    // The configured (default) folder of a user folder, by its value name.
    virtual std::string ConfiguredFolder(const char* valueName) = 0;
    virtual void Beep() = 0;
};

// A name that a file binding may carry: not empty, at most 255 characters, and neither "/" nor
// ".." in it, so that it cannot lead out of its folder.
bool IsSafeBindingName(const std::string& name);

// One entry of an action list: its text and its code (0xFFFF for a header line).
struct SBindingEntry {
    std::string text;
    BindingCode data = kBindingEmpty;
};

// One item of a menu for the action list: its text, its command id (0 for a pop-up or a
// separator) and a pop-up's items.
struct SMenuNode {
    std::string text;
    int id = 0;
    std::vector<SMenuNode> items;
};

class CKeyBindings {
public:
    CKeyBindings();
    virtual ~CKeyBindings();
    CKeyBindings(const CKeyBindings&) = delete;
    CKeyBindings& operator=(const CKeyBindings&) = delete;

    // The first index of the table holding the command, 0 when none does.
    static int CommandIndex(int id);
    // The command at an index, -1 for an empty entry or an index outside 0..195.
    static int CommandAt(int index);
    // The key of a slot as an accelerator entry; the slot of a key (Alt ignored), -1 for none.
    static SAccelKey SlotKey(int slot);
    static int SlotOfKey(SAccelKey key);

    BindingCode GetSlot(int slot) const;
    // A file code's atom is taken over by the slot; the code it replaces gives its atom up.
    void SetSlot(int slot, BindingCode code);
    void ClearSlots();

    // The key of the first slot that runs the command.
    bool KeyForCommand(int id, SAccelKey* key) const;
    // The command a key runs; false when its slot holds none.
    bool CommandForKey(SAccelKey key, int* id = nullptr) const;

    // 0 nothing bound, 1 bound but not run, 2 run. A call while a binding runs only beeps.
    int RunBinding(BindingCode code);
    void SetHost(IBindingHost* host) { m_host = host; }
    IBindingHost* GetHost() const { return m_host; }

    // The slots kept between runs: a text file, replaced through a temporary file. Lines that
    // cannot be read, and names that could leave their folder, are skipped.
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

private:
    int DoRunBinding(BindingCode code);
    int RunFileBinding(BindingCode code, const char* folder, const char* extension, size_t maxName);

    bool m_running = false;
    BindingCode m_slots[kKeySlotCount];
    IBindingHost* m_host = nullptr;
};

// The action list: the standard buttons, then every command of the menu with its path
// ("Track | Name"), the recent files under their own names.
std::vector<SBindingEntry> BuildBindingList(const std::vector<SMenuNode>& menu);
// The index of the entry whose data is the code, -1 when none.
int FindBindingEntry(const std::vector<SBindingEntry>& entries, BindingCode code);
// Gives up the atom every file entry of the list holds (KSP files, layouts and panels alike).
void ReleaseBindingList(const std::vector<SBindingEntry>& entries);
