// Arms, in the audio engine, the input of every record-enabled audio track of a song, each input
// once, before recording; disarms them afterwards.
#pragma once

#include <map>
#include <memory>
#include <string>

class CAudChannels;
class CMidiPorts;
class CSeq;

// What arming acts on: the audio engine's channels, or what hands the calls on to them (a
// window's play transport).
class IAudioInputs {
public:
    virtual int GetInputCount() const = 0;
    virtual std::string GetInputDescription(int input) const = 0;
    virtual void ArmRecord(int input, int track, bool arm) = 0;
    // A monitored input plays on that output.
    virtual void SetInputMonitorOutput(int input, int output) = 0;
    // The output an audio port plays on (the engine's ports say).
    virtual int AudioOutputOfPort(int port) const = 0;

protected:
    ~IAudioInputs() = default;
};

class CAudioInputArming {
public:
    // Arms inputs of these channels, monitored on the outputs these ports name (an engine's, or
    // a test's own).
    CAudioInputArming(CAudChannels& channels, const CMidiPorts& ports);
    // Arms inputs through these; the caller keeps them for the arming's life.
    explicit CAudioInputArming(IAudioInputs& inputs);
    ~CAudioInputArming();
    CAudioInputArming(const CAudioInputArming&) = delete;
    CAudioInputArming& operator=(const CAudioInputArming&) = delete;

    // Only when nothing is armed: for each track in number order that is record enabled and has
    // an input not yet armed, that input is armed for it.
    void ArmAudioInputs(const CSeq& song);
    void DisarmAudioInputs();
    // Input number to the track number it is armed for.
    const std::map<int, int>& GetArmed() const { return m_armed; }

    int GetAudioInputCount() const;
    std::string GetAudioInputName(int input) const;

private:
    class CChannelInputs;
    std::unique_ptr<CChannelInputs> m_channels;
    IAudioInputs& m_inputs;
    std::map<int, int> m_armed;
};
