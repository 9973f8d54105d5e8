/*
 * Maps the knobs, buttons and faders of a control surface to console controls and commands. Each
 * entry of kEntries has a setting name, a parameter number, a default position and a choice list;
 * the object holds one chosen position per entry, and GetChoice turns it into a choice whose value
 * the queries return. The constructor builds the lists before it sets positions. Binding targets,
 * ports and main buses come later from the caller, and LoadSettings belongs after the binding
 * targets, because setting those puts the five binding positions back to their defaults.
 */
#include "console/SurfaceMapping.h"

#include "QRVUtil/ResModule.h"
#include "settings/RegKey.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kSettingsKey = "PeaveyMappings";
// Doubles as the bit pattern of -1: a position of -1 saved with SaveSettings reads back as absent,
// and an absent LastX or LastY becomes -1.
constexpr uint32_t kAbsent = 0xFFFFFFFFu;

// The operations of the surface's transport keys 6000-6005: Beginning, End, Stop, Play, Record and
// Transmit MMC.
constexpr int kTransportCommands[6] = {32908, 32909, 32799, 32797, 32796, 33252};
// The assignable buttons' defaults: Move Consolina 8 right and left, Big Time, Marker, Reset.
constexpr int kDefaultBindingCommands[5] = {33260, 33261, 32886, 32895, 32822};

// The string ids of the choices.
enum : int {
    sLevel = 61446, sPan = 61447, sChorus = 61448, sReverb = 61449, sAuxPanReturn = 61450, sAuxPanSend = 61451,
    sAuxSend = 61453, sAuxEnable = 61454, sArm = 61455, sSolo = 61456, sMute = 61457, sWriteFader = 61458,
    sAuxPrePost = 61459, sCoarse = 61461, sMedium = 61462, sFine = 61463, sMasterAuxReturn = 61465,
    sMasterAuxSend = 61466, sNone = 61471, sLeftLevel = 61472, sRightLevel = 61473, sFrame = 61475, sBeat = 61476,
    sMeasure = 61477,
};

// A numbered choice's n, from its value: each numbered kind counts from its own base.
struct SNumbered {
    int stringId;
    int base;
};
// The bases must match those BuildLists passes for the same string ids, or the numbers shown to
// the user come out shifted.
constexpr SNumbered kNumbered[] = {{sAuxSend, 502},        {sAuxEnable, 518},   {sMasterAuxSend, 599},
                                   {sMasterAuxReturn, 699}, {sAuxPanSend, 799}, {sAuxPanReturn, 899},
                                   {sAuxPrePost, 1099}};

// A string that cannot be loaded gives an empty text. The choice still enters its list, so the
// positions after it do not move.
std::string StringText(int id)
{
    char buffer[128];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The command's index among the bindable commands; -1 when the table does not hold it.
int BindableIndex(int command)
{
    // The index is mapped back to a command and compared, so an index that belongs to some other
    // command is turned down.
    const int index = CKeyBindings::CommandIndex(command);
    return CKeyBindings::CommandAt(index) == command ? index : -1;
}

} // namespace

// The order is relied on elsewhere: three groups of four rows (upper knob, lower knob, button,
// fader) for MIDI, audio and master, then the five bindings. ExcludeRow and ControlForParameter
// compute indices from it. The number before the list is the default position: 4 for the MIDI
// upper knob is Reverb, counting None as 0. The names are the keys under which positions are
// saved.
const std::array<CSurfaceMapping::SEntry, CSurfaceMapping::kEntryCount> CSurfaceMapping::kEntries = {{
    {"PV_MIDI_UPPER_KNOB", 1823, 500, 4, listMidiControls},
    {"PV_MIDI_LOWER_KNOB", 1824, 1500, 2, listMidiControls},
    {"PV_MIDI_BUTTON", 1825, 2500, 1, listMidiButtons},
    {"PV_MIDI_FADER", 1826, 3500, 1, listMidiControls},
    {"PV_AUDIO_UPPER_KNOB", 1827, 500, 3, listAudioControls},
    {"PV_AUDIO_LOWER_KNOB", 1828, 1500, 2, listAudioControls},
    {"PV_AUDIO_BUTTON", 1829, 2500, 1, listAudioButtons},
    {"PV_AUDIO_FADER", 1830, 3500, 1, listAudioControls},
    {"PV_MASTER_UPPER_KNOB", 1831, 4500, 3, listMainControls},
    {"PV_MASTER_LOWER_KNOB", 1832, 4501, 5, listMainControls},
    {"PV_MASTER_BUTTON", 1833, 4502, 2, listMainButtons},
    {"PV_MASTER_FADER", 1834, 4503, 1, listMainControls},
    {"PV_BINDING1", 1835, 5000, 0, listBindings},
    {"PV_BINDING2", 1836, 5001, 0, listBindings},
    {"PV_BINDING3", 1837, 5002, 0, listBindings},
    {"PV_BINDING4", 1838, 5003, 0, listBindings},
    {"PV_BINDING5", 1839, 5004, 0, listBindings},
    {"PV_ROTARY_RESOLUTION", 1854, 0, 0, listRotary},
    {"PV_JOG_RESOLUTION", 1840, 7000, 0, listJog},
    {"PV_PORT", 1855, 0, 0, listPorts},
    {"PV_MAINS", 1859, 0, 0, listMainBuses},
}};

// With at most 16 auxes the numbered ranges stay apart: sends take 503 to 518 and enables begin at
// 519. SetPortNames runs before SetDefaults so that the port list already has its placeholder.
CSurfaceMapping::CSurfaceMapping(int auxCount) : m_auxCount(std::clamp(auxCount, 0, 16))
{
    BuildLists();
    SetPortNames({});
    SetDefaults();
}

// Settings store positions, not values, so reordering or inserting choices changes what saved
// settings mean. None comes first in the control and button lists; ExcludeRow and LoadSettings use
// position 0 to switch an entry off.
void CSurfaceMapping::BuildLists()
{
    const int a = m_auxCount;
    auto add = [](std::vector<SSurfaceChoice>& list, int id, int value) { list.push_back({id, StringText(id), value}); };
    auto addNumbered = [&](std::vector<SSurfaceChoice>& list, int id, int base) {
        for (int n = 1; n <= a; ++n)
            add(list, id, base + n);
    };
    auto& midiControls = m_lists[listMidiControls];
    add(midiControls, sNone, -1), add(midiControls, sLevel, 541), add(midiControls, sPan, 543);
    add(midiControls, sChorus, 537), add(midiControls, sReverb, 538);
    auto& midiButtons = m_lists[listMidiButtons];
    add(midiButtons, sNone, -1), add(midiButtons, sMute, 539), add(midiButtons, sSolo, 540);
    add(midiButtons, sArm, 1204), add(midiButtons, sWriteFader, kWriteFader);
    auto& audioControls = m_lists[listAudioControls];
    add(audioControls, sNone, -1), add(audioControls, sLevel, 541), add(audioControls, sPan, 543);
    addNumbered(audioControls, sAuxSend, 502);
    auto& audioButtons = m_lists[listAudioButtons];
    add(audioButtons, sNone, -1), add(audioButtons, sMute, 539), add(audioButtons, sSolo, 540);
    add(audioButtons, sArm, 1204), add(audioButtons, sWriteFader, kWriteFader);
    addNumbered(audioButtons, sAuxEnable, 518);
    // The places of the numbered choices depend on the aux count. Aux return 1 is at position 3
    // plus the count: 7 with four auxes, 11 with eight.
    auto& mainControls = m_lists[listMainControls];
    add(mainControls, sNone, -1), add(mainControls, sLeftLevel, 541), add(mainControls, sRightLevel, 542);
    addNumbered(mainControls, sMasterAuxSend, 599);
    addNumbered(mainControls, sMasterAuxReturn, 699);
    addNumbered(mainControls, sAuxPanSend, 799);
    addNumbered(mainControls, sAuxPanReturn, 899);
    auto& mainButtons = m_lists[listMainButtons];
    add(mainButtons, sNone, -1), add(mainButtons, sWriteFader, kWriteFader);
    addNumbered(mainButtons, sAuxPrePost, 1099);
    // In the rotary and jog lists value and position are equal, which lets the resolution getters
    // return the position itself.
    auto& rotary = m_lists[listRotary];
    add(rotary, sCoarse, 0), add(rotary, sMedium, 1), add(rotary, sFine, 2);
    auto& jog = m_lists[listJog];
    add(jog, sCoarse, 0), add(jog, sMedium, 1), add(jog, sFine, 2), add(jog, sFrame, 3), add(jog, sBeat, 4);
    add(jog, sMeasure, 5);
}

std::string CSurfaceMapping::ChoiceText(const SSurfaceChoice& choice)
{
    // The number is worked out from the value: an aux send of value 505 has base 502 and shows as
    // 3.
    for (const SNumbered& n : kNumbered)
        if (choice.stringId == n.stringId)
            return choice.text + " " + std::to_string(choice.value - n.base);
    return choice.text;
}

const std::vector<SSurfaceChoice>& CSurfaceMapping::GetList(int entry) const
{
    // Static, so the reference returned for a bad entry outlives the call.
    static const std::vector<SSurfaceChoice> kEmpty;
    if (entry < 0 || entry >= kEntryCount)
        return kEmpty;
    return m_lists[kEntries[size_t(entry)].list];
}

int CSurfaceMapping::GetPosition(int entry) const
{
    return entry >= 0 && entry < kEntryCount ? m_positions[size_t(entry)] : -1;
}

void CSurfaceMapping::SetPosition(int entry, int position)
{
    // Only the entry is checked. A position beyond the list is stored as it is, and GetChoice then
    // reports no choice.
    if (entry >= 0 && entry < kEntryCount)
        m_positions[size_t(entry)] = position;
}

// The pointer goes into the list itself and holds only until that list is refilled.
const SSurfaceChoice* CSurfaceMapping::GetChoice(int entry) const
{
    const std::vector<SSurfaceChoice>& list = GetList(entry);
    const int position = GetPosition(entry);
    return position >= 0 && position < static_cast<int>(list.size()) ? &list[size_t(position)] : nullptr;
}

// None has the value -1 in the control and button lists, so with a fallback of -1 callers treat
// None and a missing choice alike.
int CSurfaceMapping::GetChosenValue(int entry, int fallback) const
{
    const SSurfaceChoice* choice = GetChoice(entry);
    return choice ? choice->value : fallback;
}

void CSurfaceMapping::SetDefaults()
{
    for (int i = 0; i < kEntryCount; ++i)
        m_positions[size_t(i)] = kEntries[size_t(i)].defaultPosition;
    // The table gives the bindings position 0, which is no more than a filler; the real defaults
    // can be looked up only once the targets are known.
    if (m_hasBindingTargets)
        ChooseDefaultBindings();
}

void CSurfaceMapping::SetBindingTargets(std::vector<SBindingEntry> targets)
{
    auto& list = m_lists[listBindings];
    list.clear();
    // Runs parallel to the list: the code at an index belongs to the choice at that index, so both
    // are cleared and filled together.
    m_bindingCodes.clear();
    for (SBindingEntry& t : targets) {
        list.push_back({-1, std::move(t.text), static_cast<int>(t.data)});
        m_bindingCodes.push_back(t.data);
    }
    m_hasBindingTargets = true;
    ChooseDefaultBindings();
}

void CSurfaceMapping::ChooseDefaultBindings()
{
    const auto& list = m_lists[listBindings];
    for (int row = 0; row < 5; ++row) {
        const int index = BindableIndex(kDefaultBindingCommands[row]);
        // Starts one past the end, so a command that is not bindable or not among the targets
        // leaves the button without a choice.
        int position = static_cast<int>(list.size());
        for (size_t i = 0; index >= 0 && i < m_bindingCodes.size(); ++i)
            if (m_bindingCodes[i] == MakeBindingCode(uint32_t(index))) {
                position = static_cast<int>(i);
                break;
            }
        m_positions[size_t(entryBinding1 + row)] = position;
    }
    // An entry with this text takes the third button in place of the command chosen above; if
    // there are several, the first one counts.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].text == "RoughMix.ksp") {
            m_positions[entryBinding1 + 2] = static_cast<int>(i);
            break;
        }
}

void CSurfaceMapping::SetPortNames(const std::vector<std::string>& names)
{
    const SSurfaceChoice* chosen = GetChoice(entryPort);
    // The text is copied because the chosen pointer dies with the clear below. The port is found
    // again by name since its index can change: the second of A, B is the first once A is gone.
    const std::string remembered = chosen ? chosen->text : std::string();
    auto& list = m_lists[listPorts];
    list.clear();
    for (size_t i = 0; i < names.size(); ++i)
        list.push_back({-1, names[i], static_cast<int>(i)});
    if (list.empty())
        list.push_back({sNone, StringText(sNone), -1});
    // A port that has disappeared falls back to the first. Among equal names the last one wins, as
    // the loop does not stop at a match.
    int position = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (!remembered.empty() && names[i] == remembered)
            position = static_cast<int>(i);
    m_positions[entryPort] = position;
}

void CSurfaceMapping::SetMainBuses(const std::vector<std::string>& descriptions)
{
    auto& list = m_lists[listMainBuses];
    list.clear();
    // Values count from 1, which leaves 0 for GetMainBus to say that no bus is chosen.
    for (size_t i = 0; i < descriptions.size(); ++i)
        list.push_back({-1, descriptions[i], static_cast<int>(i) + 1});
}

bool CSurfaceMapping::LoadSettings()
{
    CRegKey key(kSettingsKey, CRegKey::modeOpen);
    if (!key.IsOpen())
        return false;
    // A missing count reads as 0, so with any auxes at all the main positions below are reset.
    const int stored = static_cast<int>(key.GetDword("Num Aux Tracks", 0));
    bool complete = true;
    for (int i = 0; i < kEntryCount; ++i) {
        // An entry without a stored value keeps its present position and makes the result false,
        // though everything else is still loaded.
        const uint32_t v = key.GetDword(kEntries[size_t(i)].name, kAbsent);
        if (v == kAbsent)
            complete = false;
        else
            m_positions[size_t(i)] = static_cast<int>(v);
    }
    // The main lists are laid out by the aux count: positions stored under another count mean
    // other controls.
    if (stored != m_auxCount) {
        m_positions[entryMainUpper] = 0;
        m_positions[entryMainLower] = 0;
        m_positions[entryMainButton] = 0;
        // Position 1 is the left level. It stands ahead of the numbered choices, so it means the
        // same under every aux count.
        m_positions[entryMainFader] = 1;
    }
    const auto& ports = m_lists[listPorts];
    // A lone entry with a negative value is the None placeholder and counts as no ports, which
    // sends the position back to 0.
    const int portCount = ports.size() == 1 && ports[0].value < 0 ? 0 : static_cast<int>(ports.size());
    if (m_positions[entryPort] >= portCount || m_positions[entryPort] < 0)
        m_positions[entryPort] = 0;
    m_reduced = key.GetDword("Reduced", 0) != 0;
    // Goes through StoreTrackSelection so that an out-of-range number in the settings becomes 1.
    StoreTrackSelection(static_cast<int>(key.GetDword("Track Selection", 1)));
    m_lastX = static_cast<int>(key.GetDword("LastX", kAbsent));
    m_lastY = static_cast<int>(key.GetDword("LastY", kAbsent));
    return complete;
}

bool CSurfaceMapping::SaveSettings(bool all)
{
    CRegKey key(kSettingsKey, CRegKey::modeCreate);
    if (!key.IsOpen())
        return false;
    // Without the flag just the reduced state and the last place are written, and stored
    // assignments stay untouched. The aux count goes with the positions because LoadSettings needs
    // it to judge them.
    if (all) {
        for (int i = 0; i < kEntryCount; ++i)
            key.SetDword(kEntries[size_t(i)].name, static_cast<uint32_t>(m_positions[size_t(i)]));
        key.SetDword("Track Selection", static_cast<uint32_t>(m_trackRange.m_value));
        key.SetDword("Num Aux Tracks", static_cast<uint32_t>(m_auxCount));
    }
    key.SetDword("Reduced", m_reduced ? 1 : 0);
    key.SetDword("LastX", static_cast<uint32_t>(m_lastX));
    key.SetDword("LastY", static_cast<uint32_t>(m_lastY));
    return true;
}

// Lets the given row win within each column: any other row with the same value is set to None, and
// its entry is returned. If the audio fader (entry 7) and audio lower knob (entry 5) are both
// Level, 541, a call for row 3 sets entry 5 to 0 and returns it.
std::vector<int> CSurfaceMapping::ExcludeRow(int row)
{
    std::vector<int> changed;
    if (row < 0 || row > 3)
        return changed;
    for (int column = 0; column < 3; ++column) {
        const int chosenEntry = column * 4 + row;
        const SSurfaceChoice* chosen = GetChoice(chosenEntry);
        if (!chosen)
            continue;
        for (int other = 0; other < 4; ++other) {
            const int entry = column * 4 + other;
            if (other == row)
                continue;
            const SSurfaceChoice* c = GetChoice(entry);
            // Entries already at None are skipped, so a row that is itself None changes nothing.
            if (c && c->value == chosen->value && m_positions[size_t(entry)] != 0) {
                m_positions[size_t(entry)] = 0;
                changed.push_back(entry);
            }
        }
    }
    return changed;
}

int CSurfaceMapping::GetOutputPort() const
{
    if (m_lists[listPorts].empty())
        return 0;
    return GetChosenValue(entryPort, -1);
}

int CSurfaceMapping::GetMainBus() const
{
    if (m_lists[listMainBuses].empty())
        return 0;
    return GetChosenValue(entryMains, 0);
}

void CSurfaceMapping::StoreTrackSelection(int firstTrack)
{
    m_trackRange.m_value = firstTrack >= kFirstTrackMin && firstTrack <= kFirstTrackMax ? firstTrack : 1;
}

namespace {
// Parameters 3500 to 3507, the strip faders, take slots 0 to 7 and the master fader 4503 takes
// slot 8. Other parameters have no slot, and both send-time methods return false for them.
int SendTimeSlot(int parameter)
{
    if (parameter >= 3500 && parameter <= 3507)
        return parameter - 3500;
    return parameter == 4503 ? 8 : -1;
}
} // namespace

bool CSurfaceMapping::SetFaderSendTime(int parameter, int64_t time)
{
    const int slot = SendTimeSlot(parameter);
    if (slot < 0)
        return false;
    m_sendTimes[size_t(slot)] = time;
    return true;
}

bool CSurfaceMapping::GetFaderSendTime(int parameter, int64_t* time) const
{
    const int slot = SendTimeSlot(parameter);
    // On failure the caller's variable is left as it was.
    if (slot < 0 || !time)
        return false;
    *time = m_sendTimes[size_t(slot)];
    return true;
}

bool CSurfaceMapping::IsMasterFaderLeft() const
{
    // In the main lists 541 is the left level and 542 the right; with None or no choice neither
    // test holds.
    return GetChosenValue(entryMainFader, -1) == 541;
}

bool CSurfaceMapping::IsMasterFaderRight() const
{
    return GetChosenValue(entryMainFader, -1) == 542;
}

bool CSurfaceMapping::IsWriteFaderButton(int stripKind) const
{
    // The kinds are those of IConsoleStrip: 0 MIDI track, 1 audio track, 4 main bus. The two aux
    // kinds have no button entry and give false.
    const int entry = stripKind == 0 ? entryMidiButton : stripKind == 1 ? entryAudioButton
                    : stripKind == 4 ? entryMainButton : -1;
    return entry >= 0 && GetChosenValue(entry, -1) == kWriteFader;
}

int CSurfaceMapping::GetRotaryResolution() const
{
    const int p = m_positions[entryRotary];
    // Anything but 0 or 1 counts as fine, whereas an unusable jog position below counts as coarse.
    return p == 0 || p == 1 ? p : 2;
}

int CSurfaceMapping::GetJogResolution() const
{
    const int p = m_positions[entryJog];
    return p >= 0 && p <= 5 ? p : 0;
}

// Transport keys give the command's index among the bindable commands: 6003 picks the fourth table
// entry, Play. The assignable buttons 5000 to 5004 give the binding code of their choice. The
// result is -1 for other parameters, for a value besides 0 and 1, and for an empty binding.
int CSurfaceMapping::GetButtonCommand(int parameter, int value) const
{
    if (value != 0 && value != 1)
        return -1;
    if (parameter >= 6000 && parameter <= 6005)
        return BindableIndex(kTransportCommands[parameter - 6000]);
    if (parameter >= 5000 && parameter <= 5004) {
        const SSurfaceChoice* choice = GetChoice(entryBinding1 + parameter - 5000);
        if (!choice || choice->text == "View | Console" || BindingCode(choice->value) == kBindingEmpty)
            return -1;
        return choice->value;
    }
    return -1;
}

// Finds the value assigned to a surface parameter for a strip kind, and the strip's place among
// the eight. For 1502 on an audio strip, row 1 starts at 1500, so the place is 2 and the value
// that of the audio lower knob, by default Pan, 543.
int CSurfaceMapping::ControlForParameter(int parameter, int stripKind, int* strip) const
{
    if (strip)
        *strip = -1;
    // Master controls exist once, so the strip stays -1 and the offset from 4500 picks the entry
    // directly.
    if (parameter >= 4500 && parameter <= 4503)
        return stripKind == 4 ? GetChosenValue(entryMainUpper + parameter - 4500, -1) : -1;
    if (stripKind != 0 && stripKind != 1)
        return -1;
    for (int row = 0; row < 4; ++row) {
        // MIDI and audio entries share their parameter numbers, so the first four rows of the
        // table serve both kinds; the kind matters only when the entry is chosen.
        const int first = kEntries[size_t(row)].parameter;
        if (parameter >= first && parameter < first + 8) {
            if (strip)
                *strip = parameter - first;
            return GetChosenValue((stripKind == 0 ? entryMidiUpper : entryAudioUpper) + row, -1);
        }
    }
    return -1;
}
