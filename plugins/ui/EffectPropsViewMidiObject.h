// A live MIDI effect of a song's MIDI tracks as a plug-in object, for its property view: it keeps
// a reference to the playing plug-in, so that the effect's identity stays its own while the view
// is open, and answers nothing once the effect has left the song's tracks. The player runs the
// plug-in on its own thread, so a change is made with playback paused around it (as the chains
// themselves are changed) and is heard from the next block.
#pragma once

#include "plugins/PlugInObject.h"

#include <memory>

class CMfxPlugInObject;
class CSeq;

class CEffectPropsViewMidiObject final : public CPlugInObject {
public:
    // effect: CTrackMidiFxChain::GetEffect; clsid: the class of its record. Not present when the
    // song's tracks do not hold the effect.
    CEffectPropsViewMidiObject(CSeq* song, uint64_t effect, const MfxGuid& clsid);
    ~CEffectPropsViewMidiObject() override;

    bool IsPresent() const override;

    MfxGuid GetClassId() const override { return m_clsid; }
    bool IsAudio() const override { return false; }
    int GetParamCount() const override;
    const SPlugInParam* GetParamInfo(int index) const override;
    float GetParam(int index) const override;
    bool SetParam(int index, float value) override;
    bool HasState() const override;
    bool SaveState(std::vector<uint8_t>& out) override;
    bool LoadState(const uint8_t* bytes, size_t size) override;
    bool HasFactoryPresets() const override;
    bool GetFactoryPresetName(int index, std::string& name) override;
    bool LoadFactoryPreset(int index) override;

private:
    // A change of the playing plug-in, made with playback paused; false once the effect is gone.
    template <class F>
    bool Change(F change);

    CSeq* m_song;
    uint64_t m_effect;
    MfxGuid m_clsid;
    std::unique_ptr<CMfxPlugInObject> m_object;
};
