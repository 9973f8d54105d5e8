// Arms, in the audio engine, the input of every record-enabled audio track of a song, each input
// once, before recording; disarms them afterwards.
#pragma once

#include <map>
#include <string>

class CAudChannels;
class CSeq;

class CAudioInputArming {
public:
    // Arms inputs of these channels; null: the current engine's (CurrentAudio.h).
    explicit CAudioInputArming(CAudChannels* channels = nullptr) : m_channels(channels) {}

    // Only when nothing is armed: for each track in number order that is record enabled and has
    // an input not yet armed, that input is armed for it.
    void ArmAudioInputs(const CSeq& song);
    void DisarmAudioInputs();
    // Input number to the track number it is armed for.
    const std::map<int, int>& GetArmed() const { return m_armed; }

    int GetAudioInputCount() const;
    std::string GetAudioInputName(int input) const;

private:
    CAudChannels* Channels() const;

    CAudChannels* m_channels;
    std::map<int, int> m_armed;
};
