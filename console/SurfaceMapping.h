// What the Consolina control surface drives, without its dialog: for each of the 21 rows of
// surface controls a choice from its list (which console control the MIDI, audio and main strips
// give a row of rotaries, buttons or faders; which operation an assignable button runs; the
// resolutions, the output port and the main bus), the first of the eight tracks it covers, the
// settings kept under "PeaveyMappings", and the questions the console's exchange with the surface
// asks. A stored position is only a number: every read checks it against its list, and a position
// outside reads as no choice.
#pragma once

#include "document/KeyBindings.h"
#include "props/PropPeaveyTrack.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SSurfaceChoice {
    int stringId = -1; // -1 when the text is given
    std::string text;
    int value = 0;
};

class CSurfaceMapping {
public:
    enum EList {
        listMidiControls, listMidiButtons, listAudioControls, listAudioButtons, listMainControls,
        listMainButtons, listRotary, listJog, listPorts, listMainBuses, listBindings, kListCount,
    };
    enum EEntry {
        entryMidiUpper, entryMidiLower, entryMidiButton, entryMidiFader, entryAudioUpper, entryAudioLower,
        entryAudioButton, entryAudioFader, entryMainUpper, entryMainLower, entryMainButton, entryMainFader,
        entryBinding1, entryBinding5 = entryBinding1 + 4, entryRotary, entryJog, entryPort, entryMains, kEntryCount,
    };
    struct SEntry {
        const char* name; // the settings value
        int comboId;
        int parameter; // the surface's NRPN number of the row's first control
        int defaultPosition;
        EList list;
    };
    static const std::array<SEntry, kEntryCount> kEntries;

    // The surface talks on MIDI channel 16 (15 counted from 0).
    static constexpr int kSurfaceChannel = 15;
    static constexpr int kFirstTrackMin = 1;
    static constexpr int kFirstTrackMax = 249;
    static constexpr int kWriteFader = 1211;
    static constexpr int kDefaultBounceWindow = 500;
    // Console control values reach the surface as value * kEchoScale + kEchoBase, truncated.
    static constexpr double kEchoScale = 121.125984;
    static constexpr int kEchoBase = 500;

    // auxCount: the aux buses the lists are laid out by (at most 16).
    explicit CSurfaceMapping(int auxCount);
    virtual ~CSurfaceMapping() = default;

    int GetAuxCount() const { return m_auxCount; }
    const std::vector<SSurfaceChoice>& GetList(int entry) const;
    const std::vector<SSurfaceChoice>& GetListById(EList list) const { return m_lists[list]; }
    int GetPosition(int entry) const;
    void SetPosition(int entry, int position);
    // The chosen choice, null for a position outside its list.
    const SSurfaceChoice* GetChoice(int entry) const;
    // The chosen value, or fallback without a choice.
    int GetChosenValue(int entry, int fallback) const;
    // Every entry to its default position; the binding rows to the default operations when their
    // list is there.
    void SetDefaults();

    // The operations the assignable buttons may run, as the key bindings list them; chooses the
    // default bindings.
    void SetBindingTargets(std::vector<SBindingEntry> targets);
    bool HasBindingTargets() const { return m_hasBindingTargets; }
    // The output port list from the ports' names ("None" and -1 when there is none); the chosen
    // port stays the one of the same name, else the first.
    void SetPortNames(const std::vector<std::string>& names);
    // The main buses by their descriptions (values 1 and up).
    void SetMainBuses(const std::vector<std::string>& descriptions);
    int GetMainBusCount() const { return static_cast<int>(m_lists[listMainBuses].size()); }

    // "PeaveyMappings": false when the key cannot be opened or a mapping value is missing.
    bool LoadSettings();
    // With all, the positions, the first track and the aux count too; false when the key cannot
    // be made.
    bool SaveSettings(bool all);

    // One console control per column row: after a change in row (0 upper rotaries .. 3 faders),
    // every other row of each column that chose the value of that row's choice goes to None.
    // The entries changed.
    std::vector<int> ExcludeRow(int row);

    // The queries of the exchange with the surface.
    int GetOutputPort() const;
    int GetMainBus() const;
    int GetStoredTrackSelection() const { return m_trackRange.m_value; }
    // A first track outside 1..249 becomes 1.
    void StoreTrackSelection(int firstTrack);
    // Parameters 3500-3507 (positions 0-7) and 4503 (8); false for any other.
    bool SetFaderSendTime(int parameter, int64_t time);
    bool GetFaderSendTime(int parameter, int64_t* time) const;
    int GetBounceWindow() const { return m_bounceWindow; }
    void SetBounceWindow(int ms) { m_bounceWindow = ms; }
    bool IsMasterFaderLeft() const;
    bool IsMasterFaderRight() const;
    // Strip kinds 0 (MIDI), 1 (audio) and 4 (main).
    bool IsWriteFaderButton(int stripKind) const;
    int GetRotaryResolution() const;
    int GetJogResolution() const;
    // The key-binding code a surface button runs: transport keys 6000-6005 and the assignable
    // buttons 5000-5004; -1 for none (and for a value other than 0 or 1).
    int GetButtonCommand(int parameter, int value) const;
    // The console control (its id) a surface parameter drives for a strip kind (0 MIDI, 1 audio,
    // 4 main), -1 for none; *strip the bank's strip (0-7) for track rows, -1 for the main strip.
    int ControlForParameter(int parameter, int stripKind, int* strip) const;

    // Text a choice shows in its combo box.
    static std::string ChoiceText(const SSurfaceChoice& choice);

    CPropPeaveyTrack m_trackRange{1, kFirstTrackMin, kFirstTrackMax};
    bool m_reduced = false;
    int m_lastX = -1;
    int m_lastY = -1;

private:
    void BuildLists();
    void ChooseDefaultBindings();

    int m_auxCount;
    std::array<std::vector<SSurfaceChoice>, kListCount> m_lists;
    std::array<int, kEntryCount> m_positions{};
    std::vector<BindingCode> m_bindingCodes;
    bool m_hasBindingTargets = false;
    std::array<int64_t, 9> m_sendTimes{};
    int m_bounceWindow = kDefaultBounceWindow;
};
