// One effect plug-in the program offers: its class, how it is created, its names for the menus
// and its help. The audio kind is an LV2 plug-in (offline, real time or both); the MIDI kind a
// class of the MIDI-effect registry.
#pragma once

#include "engine/MfxInterfaces.h"
#include "plugins/PlugInObject.h"

#include <memory>
#include <string>

class CCommand;
class CPlugInObject;

class CPlugIn {
public:
    // What the entry's object is created as: an offline audio effect, an effect only the audio
    // engine runs (real time only), or a MIDI effect.
    enum ECreateAs { createAudioFilter, createEngineOnly, createMidiFilter };

    CPlugIn(const MfxGuid& clsid, ECreateAs createAs, const std::string& displayName);
    virtual ~CPlugIn() = default;

    // A new command for the entry's command id that owns a new object of the class; false (and
    // *out null) when the entry cannot be created or is an effect only the engine runs.
    virtual bool Create(int id, CCommand** out);
    // A new object of the class; null when it cannot be made.
    virtual std::unique_ptr<CPlugInObject> CreateObject() = 0;

    const MfxGuid& GetClassId() const { return m_clsid; }
    ECreateAs GetCreateAs() const { return m_createAs; }
    void SetCreateAs(ECreateAs c) { m_createAs = c; }
    // After grouping, the leading words the entry shares with its family; members of one family
    // share one text object, so membership is identity of the object, not equal texts.
    const std::string& GetGroupName() const { return *m_group; }
    const std::shared_ptr<const std::string>& GetGroup() const { return m_group; }
    void SetGroup(std::shared_ptr<const std::string> group) { m_group = std::move(group); }
    const std::string& GetItemName() const { return m_item; }
    void SetItemName(std::string name) { m_item = std::move(name); }
    // The name an undo step and a report use: the item name inside a family, else the group name.
    std::string GetMenuName() const;
    bool IsGrouped() const { return m_grouped; }
    void SetGrouped(bool g) { m_grouped = g; }

    std::string description;
    std::string helpPage;   // a page or file the help shows; empty when none
    int helpTopic = -1;
    bool realTime = false;
    bool offline = false;

private:
    MfxGuid m_clsid;
    ECreateAs m_createAs;
    std::shared_ptr<const std::string> m_group;
    std::string m_item;
    bool m_grouped = false;
};

class CAudioPlugIn : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    std::unique_ptr<CPlugInObject> CreateObject() override;
    // The sample rate new objects run at (the song's).
    static void SetSampleRate(double rate);
    static double GetSampleRate();
};

class CMidiPlugIn : public CPlugIn {
public:
    CMidiPlugIn(const MfxGuid& clsid, const std::string& name) : CPlugIn(clsid, createMidiFilter, name) {}
    std::unique_ptr<CPlugInObject> CreateObject() override;
};
