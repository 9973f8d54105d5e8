// The members of the set-track-property family, one property each (name, status, archive, port,
// channel, key, velocity and time offsets, bank, patch, volume, pan). Values from scripts are
// checked against the ranges the dialogs allow.
#pragma once

#include <climits>
#include <string>

#include "editing/CmdSetTrackProperty.h"
#include "resources/CommandIds.h"

// A member with a 32-bit value within a range.
class CCmdTrackIntProperty : public CCmdSetTrackProperty {
public:
    int32_t m_value;
    bool GetKspArguments(std::vector<std::string>& args) override;

protected:
    CCmdTrackIntProperty(int32_t value, int32_t min, int32_t max) : m_value(value), m_min(min), m_max(max) {}
    bool BindValue(const std::string& text, std::string& error) override;
    // The bound value as stored (the port's conversion).
    virtual int32_t Convert(int64_t value) const { return static_cast<int32_t>(value); }

private:
    int32_t m_min, m_max;
};

class CCmdTrackName : public CCmdSetTrackProperty {
public:
    static constexpr int kCommandId = ID_TRACK_NAME;
    int GetCommandId() override { return kCommandId; }
    int OnTrack(CSelection* selection, CTrack* track) override;
    // False for a name with a double quote, which a script cannot write.
    bool GetKspArguments(std::vector<std::string>& args) override;
    std::string m_value;

protected:
    bool BindValue(const std::string& text, std::string& error) override;
    int ExtraHint() const override;
};

// Status and Archive: 0 sets the flag (muted, archived), 1 clears it, -1 toggles each target's.
class CCmdTrackFlag : public CCmdTrackIntProperty {
public:
    int OnTrack(CSelection* selection, CTrack* track) override;

protected:
    CCmdTrackFlag() : CCmdTrackIntProperty(-1, -1, 1) {}
    virtual bool GetFlag(const CTrack* track) const = 0;
    virtual void SetFlag(CTrack* track, bool on) const = 0;
};

class CCmdTrackMute : public CCmdTrackFlag {
public:
    static constexpr int kCommandId = ID_TRACK_STATUS;
    int GetCommandId() override { return kCommandId; }
    // No dialog: toggles.
    bool Execute(CSelection* selection) override;

protected:
    bool GetFlag(const CTrack* track) const override;
    void SetFlag(CTrack* track, bool on) const override;
};

class CCmdTrackArchive : public CCmdTrackFlag {
public:
    static constexpr int kCommandId = ID_TRACK_ARCHIVE;
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;

protected:
    bool GetFlag(const CTrack* track) const override;
    void SetFlag(CTrack* track, bool on) const override;
};

// The output port: a script's v >= 0 is MIDI output v modulo the active outputs, a negative v the
// audio output -1-v modulo the audio outputs; port 0 when there are none of the kind.
class CCmdTrackPort : public CCmdTrackIntProperty {
public:
    static constexpr int kCommandId = ID_TRACK_PORT;
    CCmdTrackPort() : CCmdTrackIntProperty(0, INT32_MIN, INT32_MAX) {}
    int GetCommandId() override { return kCommandId; }
    int OnTrack(CSelection* selection, CTrack* track) override;

protected:
    int32_t Convert(int64_t value) const override;
    int ExtraHint() const override;
};

// Members that store their value with one setter of the track.
class CCmdTrackSetter : public CCmdTrackIntProperty {
public:
    int OnTrack(CSelection* selection, CTrack* track) override;

protected:
    using Setter = void (*)(CTrack* track, int32_t value);
    CCmdTrackSetter(int32_t value, int32_t min, int32_t max, Setter setter, int hint)
        : CCmdTrackIntProperty(value, min, max), m_setter(setter), m_hint(hint)
    {
    }
    int ExtraHint() const override { return m_hint; }

private:
    Setter m_setter;
    int m_hint;
};

// Channel 0..15, -1 for none (a dialog's 1..16 and 0 are converted before).
class CCmdTrackChan : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_CHANNEL;
    CCmdTrackChan();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackKeyPlus : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_KEY_PLUS;
    CCmdTrackKeyPlus();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackVelPlus : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_VEL_PLUS;
    CCmdTrackVelPlus();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackTimePlus : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_TIME_PLUS;
    CCmdTrackTimePlus();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackBank : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_BANK;
    CCmdTrackBank();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackPatch : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_PATCH;
    CCmdTrackPatch();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackVolume : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_VOLUME;
    CCmdTrackVolume();
    int GetCommandId() override { return kCommandId; }
};

class CCmdTrackPan : public CCmdTrackSetter {
public:
    static constexpr int kCommandId = ID_TRACK_PAN;
    CCmdTrackPan();
    int GetCommandId() override { return kCommandId; }
};
