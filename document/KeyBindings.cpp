#include "document/KeyBindings.h"

#include "QRVUtil/ResModule.h"
#include "editing/CommandText.h"
#include "platform/sys/File.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Indexes are what codes, panel actions and control-surface mappings hold: never reorder.
const int kBindableCommands[kBindableCommandCount] = {
    -1,    32947, 57601, 57603, 57604, -1,    -1,    57609, 57607, 57606,  //   0
    57665, 57664, 57616, 57617, 57618, 57619, 32797, 32796, 32798, 32899,  //  10
    32901, 32902, 32900, -1,    -1,    -1,    32848, 32849, 32850, 32851,  //  20
    32844, 32845, 32905, 32906, 32907, 32908, 32909, 32910, 32911, 32912,  //  30
    32913, 57643, 57634, 57635, 57637, -1,    32865, 32867, 32868, 32835,  //  40
    32869, 32870, 32872, 32873, 32874, 32897, 32915, 32993, 32917, -1,     //  50
    32922, 32920, 32921, 32918, 32919, 32924, 32925, 32926, 32929, 32930,  //  60
    32931, 32932, 32927, 32928, 32801, 32803, 32875, -1,    -1,    -1,     //  70
    -1,    -1,    -1,    -1,    57651, 57652, 57650, -1,    57649, 32914,  //  80
    32914, 32914, 32914, 32914, 33015, 32914, 32914, 33015, 32933, -1,     //  90
    32966, 32967, 32881, 32882, 32883, 32826, 32809, 32884, 32885, 32888,  // 100
    32903, 32871, -1,    32822, 1,     6,     7,     2,     32891, 32892,  // 110
    32893, 32894, -1,    32898, 32866, 32842, 32923, 32876, 32886, -1,     // 120
    32864, 32854, 32855, 32859, 32860, 32861, 32862, 32863, 32857, 32858,  // 130
    32955, 32853, 32846, 32847, 32837, 32838, 32839, 32802, 32809, 32935,  // 140
    32777, 32895, 57644, 33015, 32877, 32774, 32775, 32776, 32890, 32938,  // 150
    33015, 32972, 32843, 32982, 32800, 32852, 32934, 32856, 32823, 32824,  // 160
    32799, 33028, 32994, 57602, 32836, 33055, 32936, 32946, 33023, 32973,  // 170
    33025, 32974, 33024, 33011, 32975, 32944, 32968, 32945, 57667, 32983,  // 180
    33016, 32939, 32984, 32904, 33134, 33135,                              // 190
};

const int kRunKspCommand = 32874;
const int kVirtualPianoCommand = 32972;

std::string ResText(int id)
{
    char buffer[256];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool IsDialogButton(int id) { return id == 1 || id == 2 || id == 6 || id == 7; }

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
    ClearSlots();
}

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

int CKeyBindings::SlotOfKey(SAccelKey key)
{
    // Letters are the same code as characters and as virtual keys.
    if (key.key >= 'A' && key.key <= 'Z')
        return (key.flags & FCONTROL) ? key.key - 'A' : -1;
    if (!(key.flags & FVIRTKEY) || key.key < VK_F1 || key.key > VK_F12)
        return -1;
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
    for (int i = 0; i < kKeySlotCount; ++i) {
        const BindingCode code = m_slots[i];
        if (code == kBindingEmpty || BindingAtom(code) != 0)
            continue;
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

int CKeyBindings::DoRunBinding(BindingCode code)
{
    const int id = BindingAtom(code) == 0 ? CommandAt(int(BindingLow(code))) : -1;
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
    if (!in)
        return false;
    ClearSlots();
    std::string line;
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
        std::getline(fields >> std::ws, name);
        if (!IsSafeBindingName(name))
            continue;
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

std::vector<SBindingEntry> BuildBindingList(const std::vector<SMenuNode>& menu)
{
    std::vector<SBindingEntry> entries;
    entries.push_back({ResText(16559), kBindingEmpty});
    const std::pair<int, int> buttons[] = {{16560, 1}, {16562, 6}, {16563, 7}, {16561, 2}};
    for (auto [text, id] : buttons)
        entries.push_back({ResText(text), MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(id)))});
    entries.push_back({ResText(16564), kBindingEmpty});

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
                if (item.id >= 57616 && item.id <= 57619) {
                    out.push_back({ResText(16554 + item.id - 57616), MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(item.id)))});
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

int FindBindingEntry(const std::vector<SBindingEntry>& entries, BindingCode code)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].data == code)
            return int(i);
    return -1;
}

void ReleaseBindingList(const std::vector<SBindingEntry>& entries)
{
    for (const SBindingEntry& e : entries)
        if (IsFileBinding(e.data))
            GlobalDeleteAtom(BindingAtom(e.data));
}
