// A song's MIDI echo settings. They are stored only; whoever changes them hands them to the
// document's transport (ApplyEcho), which gives them to the sequencer core.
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

    void SetMode(int mode) { m_mode = mode; }
    void SetPort(int port) { m_port = port; }
    void SetChannel(int channel) { m_channel = channel; }
    void SetKeyOffset(int offset) { m_keyOffset = offset; }
    void SetVelocityOffset(int offset) { m_velocityOffset = offset; }

    bool operator==(const CMidiEcho&) const = default;

private:
    int m_mode = Auto;
    int m_port = 0;
    int m_channel = 0;
    int m_keyOffset = 0;
    int m_velocityOffset = 0;
    int m_channelMask = -1;
};
