// Arms, in the audio engine, the input of every record-enabled audio track of a song, each input
// once, before recording; disarms them afterwards.
#pragma once

#include <map>
#include <string>

class CSeq;

class CAudioInputArming {
public:
    // Only when nothing is armed: for each track in number order that is record enabled and has
    // an input not yet armed, that input is armed for it.
    void ArmAudioInputs(const CSeq& song);
    void DisarmAudioInputs();
    // Input number to the track number it is armed for.
    const std::map<int, int>& GetArmed() const { return m_armed; }

    static int GetAudioInputCount();
    static std::string GetAudioInputName(int input);

private:
    std::map<int, int> m_armed;
};
