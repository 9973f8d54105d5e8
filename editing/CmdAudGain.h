// The one-click audio commands: 3dB Louder, 3dB Quieter, Normalize and Reverse over the
// selection's sample range; and the volume drawn by the audio view's line tool.
#pragma once

#include "audio/AudFx.h"
#include "editing/CmdAud.h"
#include "resources/CommandIds.h"

// A fade of the engine on the gathered track.
class CCmdAudVolume : public CCmdAud {
public:
    CCmdAudVolume() = default;
    CCmdAudVolume(const AudFadeParams* fade, int flag) : m_fade(fade), m_flag(flag) {}
    CAudFxFade& GetFade() { return m_fade; }
    void SetFlag(int flag) { m_flag = flag; }

protected:
    bool ApplyToTrack(CSelection* working) override;

private:
    CAudFxFade m_fade;
    int m_flag = 1;
};

// Volume drawn as a line: its fade is set by the tool; no menu command.
class CCmdAudDrawVolume : public CCmdAudVolume {
public:
    const char* GetName() override;
    int GetCommandId() override { return -1; }
};

class CCmdAudLouder : public CCmdAudVolume {
public:
    CCmdAudLouder();
    int GetCommandId() override { return ID_AUDIO_LOUDER; }
};

class CCmdAudSofter : public CCmdAudVolume {
public:
    CCmdAudSofter();
    int GetCommandId() override { return ID_AUDIO_QUIETER; }
};

class CCmdAudNormalize : public CCmdAud {
public:
    int GetCommandId() override { return ID_AUDIO_NORMALIZE; }

protected:
    bool ApplyToTrack(CSelection* working) override;
};

class CCmdAudReverse : public CCmdAud {
public:
    int GetCommandId() override { return ID_AUDIO_REVERSE; }

protected:
    bool ApplyToTrack(CSelection* working) override;
};
