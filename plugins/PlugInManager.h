// The lists of effect plug-ins the program offers, one manager for audio and one for MIDI: each
// finds its plug-ins once at start-up, keeps them sorted by name, gives entry i the command id
// FirstCommandId() + i (at most 255 entries) and works out the families of entries that share
// leading words, which the menus show as submenus.
#pragma once

#include "plugins/PlugIn.h"

#include <memory>
#include <string>
#include <vector>

class CTunemillDoc;

// What a plug-in popup holds: the single plug-ins first, then the families as submenus.
struct SPlugInMenuItem {
    int id;
    std::string text;
};
struct SPlugInMenuFamily {
    std::string title;
    std::vector<SPlugInMenuItem> items;
};
struct SPlugInMenuModel {
    std::vector<SPlugInMenuItem> singles;
    std::vector<SPlugInMenuFamily> families;
};

class CPlugInManager {
public:
    static constexpr int kMaxEntries = 255;

    virtual ~CPlugInManager() = default;

    // Finds the plug-ins (once; a second call finds them again); true.
    virtual bool Enumerate() = 0;
    // Whether the list waits for plug-ins still being read (its menus say so meanwhile).
    virtual bool IsScanning() const { return false; }
    // Empties the list.
    void Destroy();
    virtual int FirstCommandId() const = 0;
    virtual int LastCommandId() const = 0;
    // The string ids of the placeholder text and the popup text.
    virtual int RootMenuStringId() const = 0;
    virtual int PopupStringId() const = 0;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CPlugIn* GetEntry(int index) const;
    bool IsPlugInCommand(int id) const;
    CPlugIn* GetPlugIn(int id) const;
    // How many plug-ins were found beyond the 255 the command ids allow.
    int GetLeftOutCount() const { return m_leftOut; }

    // The popup's contents: entries that can run in real time (real-time menus, no "...") or
    // offline (other menus, "..." after every name).
    SPlugInMenuModel BuildMenuModel(bool realTime) const;
    // Whether the command is enabled: audio filters need a selection, MIDI effects run on any,
    // engine-only effects never from these menus.
    bool UpdateCommandUI(int id, bool selectionEmpty) const;
    bool UpdateCommandUI(int id, CTunemillDoc* doc) const;
    // Creates the entry's command and runs it on the document; a plug-in that cannot be created
    // is reported by name. False when nothing ran.
    bool RunCommand(int id, CTunemillDoc* doc);
    // Opens the entry's help page; false when it has none or it could not be opened.
    bool ShowHelp(int id) const;

    // Inserts before the first entry whose group name is not below sortKey (case-insensitive);
    // the manager owns the entry. False (entry deleted) when the list is full.
    bool InsertSorted(std::unique_ptr<CPlugIn> entry, const std::string& sortKey);
    // Finds the families among neighbours of the sorted list.
    void GroupEntries();

    // Texts a plug-in class's settings override: "TunemillPlugIns\{class id}" in the classes
    // root, values "Description", "HelpFilePath", "HelpFileTopic".
    static void ReadClassSettings(const MfxGuid& clsid, CPlugIn& entry);
    // A name cut to at most 127 bytes without splitting a character.
    static std::string CutName(const std::string& name);

protected:
    std::vector<std::unique_ptr<CPlugIn>> m_entries;
    int m_leftOut = 0;
};

class CAudioPlugInManager : public CPlugInManager {
public:
    static CAudioPlugInManager& GetInstance();

    bool Enumerate() override;
    int FirstCommandId() const override { return 57088; }
    int LastCommandId() const override { return 57343; }
    int RootMenuStringId() const override { return 17224; }
    int PopupStringId() const override { return 17223; }

    // Until a list is made (TryPlugInsEnumerated lists the LV2 plug-ins once they are read).
    bool IsScanning() const override;
    CPlugIn* FindByClsid(const MfxGuid& clsid) const;
    // The display name: "Tunemill Stereo Chorus" is shown as "Tunemill Chorus (Stereo)".
    static std::string DisplayName(const std::string& name);
};

// Both managers' lists, each made once at the first need (a menu opening). Reading every installed
// LV2 plug-in's data takes seconds, so the LV2 plug-ins are read on a thread of their own
// (CLv2World::StartLoading, begun here if the program has not begun it): TryPlugInsEnumerated
// never waits, making the MIDI list at once and the audio list once the reading has ended (false
// until then); EnsurePlugInsEnumerated waits for the reading. The user-interface thread's alone.
bool TryPlugInsEnumerated();
void EnsurePlugInsEnumerated();
// Whether a list was made: the plug-in commands exist from then on.
bool ArePlugInsEnumerated();
// Forgets both lists (at exit), stops a reading still running, and with lv2World forgets the LV2
// plug-ins read (tests change LV2_PATH); the next need finds them again.
void ResetPlugInDiscovery(bool lv2World);

class CMidiPlugInManager : public CPlugInManager {
public:
    static CMidiPlugInManager& GetInstance();

    // Lists the MIDI-effect plug-ins the plug-in folders hold now (CMidiFxRegistry::Rescan).
    bool Enumerate() override;
    int FirstCommandId() const override { return 56832; }
    int LastCommandId() const override { return 57087; }
    int RootMenuStringId() const override { return 17338; }
    int PopupStringId() const override { return 17337; }
};
