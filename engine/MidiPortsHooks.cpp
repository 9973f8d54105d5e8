#include "engine/MidiPortsHooks.h"

namespace {

MidiPortsHook& SoundFontHook()
{
    static MidiPortsHook hook;
    return hook;
}

MidiPortsHook& SurfaceHook()
{
    static MidiPortsHook hook;
    return hook;
}

}  // namespace

void SetSoundFontPortsHook(MidiPortsHook hook) { SoundFontHook() = std::move(hook); }
void SetSurfacePortsHook(MidiPortsHook hook) { SurfaceHook() = std::move(hook); }

void RunSoundFontPortsHook()
{
    // A copy, so that a hook may replace itself while it runs.
    if (MidiPortsHook hook = SoundFontHook())
        hook();
}

void RunSurfacePortsHook()
{
    if (MidiPortsHook hook = SurfaceHook())
        hook();
}
