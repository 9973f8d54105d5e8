// A song's MIDI echo settings; the engine hands them to the sequencer core when asked to apply.
#pragma once

class CMidiEcho {
public:
    enum Mode { None = 0, Manual = 1, Auto = 2 };

    int GetMode() const { return m_mode; }
    int GetPort() const { return m_port; }
    int GetChannel() const { return m_channel; }
    int GetKeyOffset() const { return m_keyOffset; }
    int GetVelocityOffset() const { return m_velocityOffset; }
    int GetChannelMask() const { return m_channelMask; }

    void SetMode(int mode, bool applyNow = false) { m_mode = mode; ApplyIf(applyNow); }
    void SetPort(int port, bool applyNow = false) { m_port = port; ApplyIf(applyNow); }
    void SetChannel(int channel, bool applyNow = false) { m_channel = channel; ApplyIf(applyNow); }
    void SetKeyOffset(int offset, bool applyNow = false) { m_keyOffset = offset; ApplyIf(applyNow); }
    void SetVelocityOffset(int offset, bool applyNow = false) { m_velocityOffset = offset; ApplyIf(applyNow); }
    // Hands the settings to the sequencer core through the installed transport.
    void Apply() const;

    bool operator==(const CMidiEcho&) const = default;

private:
    void ApplyIf(bool applyNow) const
    {
        if (applyNow)
            Apply();
    }

    int m_mode = Auto;
    int m_port = 0;
    int m_channel = 0;
    int m_keyOffset = 0;
    int m_velocityOffset = 0;
    int m_channelMask = -1;
};
