// FluidSynth opened on first use. Linked, it and the sixty-odd libraries it pulls in (audio servers,
// glib, SDL) would be mapped and relocated at the start of every process that holds the engine, a
// seventh of a second each under the sanitizers, though only a JACK output that plays through the
// SoundFont synth calls it. These definitions stand in for the functions fluidsynth.h declares and
// forward to the library's own; when it cannot be opened the constructors answer null, which their
// callers already take as a failure, and the rest answer FLUID_FAILED or nothing.
#include "engine/core/FluidSynthLibrary.h"

#include "platform/sys/LazyLibrary.h"

#include <fluidsynth.h>

namespace {

// The one place where the library is opened: the forwarders, the preset check and the loaded check
// all come through here. The handle is null when opening failed, and nothing in this file closes
// it, so the function pointers the forwarders keep stay usable for the life of the process.
void* Library()
{
    // A static initialised once keeps a failure as well as a success: if FluidSynth is installed
    // while the program runs, it is not noticed until the next start.
    static void* const handle = OpenLibrary({"libfluidsynth.so.3", "libfluidsynth.so"});
    return handle;
}

// Fn is a plain function type such as int(fluid_synth_t*, int), not a pointer type, and the result
// is a pointer to it. The library exports only names, so nothing checks at run time that the type
// given here fits the function found; calling through a wrong one is undefined behaviour.
template <typename Fn>
Fn* Find(const char* name)
{
    // A null handle is passed on without a test here. The fallback answers of the forwarders rest
    // on the lookup giving null in that case too.
    return FindInLibrary<Fn>(Library(), name);
}

} // namespace

// Not a mere query: if nothing has used FluidSynth yet, this call opens it. True says only that
// the library is open, not that it has every function forwarded below; an older one can lack the
// two that pin presets.
bool FluidSynthLibraryLoaded() { return Library() != nullptr; }

// Goes by the presence of the functions, not by a version number. Both are required, since a
// preset pinned without a way to unpin it could not be released again. The names have to be looked
// up in the library itself: this file defines functions of the same names, so testing their
// addresses in the program would succeed even with no library. Without a library both lookups give
// null and the answer is false.
bool FluidSynthCanPinPresets()
{
    // The pointers are only tested here, never called, and unlike those in the forwarders they are
    // looked up again on each call.
    return Find<int(fluid_synth_t*, int, int, int)>("fluid_synth_pin_preset") &&
           Find<int(fluid_synth_t*, int, int, int)>("fluid_synth_unpin_preset");
}

// Each forwarder looks its function up once; the lookups are thread-safe static initialisations.
#define HD_FLUID_FORWARD(Ret, fail, name, Params, Args)                            \
    Ret name Params                                                                \
    {                                                                              \
        using R = Ret;                                                             \
        static auto* const fn = Find<R Params>(#name);                             \
        if (!fn)                                                                   \
            return fail;                                                           \
        return fn Args;                                                            \
    }
// With no result to hand back, a missing function turns the call into nothing. For the two delete
// functions this loses nothing when the library is absent, as the matching constructors gave null
// and there is no object to free.
#define HD_FLUID_FORWARD_VOID(name, Params, Args)                                  \
    void name Params                                                               \
    {                                                                              \
        static auto* const fn = Find<void Params>(#name);                          \
        if (fn)                                                                    \
            fn Args;                                                               \
    }

extern "C" {

// The arguments are the return type, the answer when the function is missing, the name, and the
// parameters and call arguments, each in parentheses so that their commas don't split them.
// Without a library, fluid_settings_setint finds null and returns FLUID_FAILED, while
// fluid_synth_sfcount returns 0, so a loop over the loaded fonts runs no times. The signatures
// must agree with fluidsynth.h, which declares the same C functions; the name is also the text
// looked up. A FluidSynth function that the program starts to call needs a line here, as the
// library is not linked.
HD_FLUID_FORWARD(fluid_log_function_t, nullptr, fluid_set_log_function,
                 (int level, fluid_log_function_t fun, void* data), (level, fun, data))

HD_FLUID_FORWARD(fluid_settings_t*, nullptr, new_fluid_settings, (void), ())
HD_FLUID_FORWARD_VOID(delete_fluid_settings, (fluid_settings_t * settings), (settings))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_setstr, (fluid_settings_t * settings, const char* name, const char* str),
                 (settings, name, str))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double val),
                 (settings, name, val))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int val),
                 (settings, name, val))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_settings_getint, (fluid_settings_t * settings, const char* name, int* val),
                 (settings, name, val))

HD_FLUID_FORWARD(fluid_synth_t*, nullptr, new_fluid_synth, (fluid_settings_t * settings), (settings))
HD_FLUID_FORWARD_VOID(delete_fluid_synth, (fluid_synth_t * synth), (synth))
HD_FLUID_FORWARD(fluid_audio_driver_t*, nullptr, new_fluid_audio_driver2,
                 (fluid_settings_t * settings, fluid_audio_func_t func, void* data), (settings, func, data))
HD_FLUID_FORWARD_VOID(delete_fluid_audio_driver, (fluid_audio_driver_t * driver), (driver))

HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_sfload, (fluid_synth_t * synth, const char* filename, int reset_presets),
                 (synth, filename, reset_presets))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_sfunload, (fluid_synth_t * synth, int id, int reset_presets),
                 (synth, id, reset_presets))
HD_FLUID_FORWARD(fluid_sfont_t*, nullptr, fluid_synth_get_sfont_by_id, (fluid_synth_t * synth, int id), (synth, id))
HD_FLUID_FORWARD(fluid_preset_t*, nullptr, fluid_sfont_get_preset, (fluid_sfont_t * sfont, int bank, int prenum),
                 (sfont, bank, prenum))
HD_FLUID_FORWARD(const char*, nullptr, fluid_preset_get_name, (fluid_preset_t * preset), (preset))
HD_FLUID_FORWARD(int, 0, fluid_synth_sfcount, (fluid_synth_t * synth), (synth))
HD_FLUID_FORWARD(fluid_sfont_t*, nullptr, fluid_synth_get_sfont, (fluid_synth_t * synth, unsigned int num), (synth, num))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_sfont_get_id, (fluid_sfont_t * sfont), (sfont))
HD_FLUID_FORWARD(int, 0, fluid_synth_get_bank_offset, (fluid_synth_t * synth, int sfont_id), (synth, sfont_id))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_pin_preset, (fluid_synth_t * synth, int sfont_id, int bank_num, int preset_num),
                 (synth, sfont_id, bank_num, preset_num))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_unpin_preset, (fluid_synth_t * synth, int sfont_id, int bank_num, int preset_num),
                 (synth, sfont_id, bank_num, preset_num))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_set_bank_offset, (fluid_synth_t * synth, int sfont_id, int offset),
                 (synth, sfont_id, offset))

HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_noteon, (fluid_synth_t * synth, int chan, int key, int vel),
                 (synth, chan, key, vel))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_noteoff, (fluid_synth_t * synth, int chan, int key), (synth, chan, key))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_cc, (fluid_synth_t * synth, int chan, int ctrl, int val),
                 (synth, chan, ctrl, val))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_pitch_bend, (fluid_synth_t * synth, int chan, int val), (synth, chan, val))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_program_change, (fluid_synth_t * synth, int chan, int program),
                 (synth, chan, program))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_channel_pressure, (fluid_synth_t * synth, int chan, int val),
                 (synth, chan, val))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_key_pressure, (fluid_synth_t * synth, int chan, int key, int val),
                 (synth, chan, key, val))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_sysex,
                 (fluid_synth_t * synth, const char* data, int len, char* response, int* response_len, int* handled,
                  int dryrun),
                 (synth, data, len, response, response_len, handled, dryrun))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_system_reset, (fluid_synth_t * synth), (synth))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_all_notes_off, (fluid_synth_t * synth, int chan), (synth, chan))
HD_FLUID_FORWARD(int, 0, fluid_synth_get_active_voice_count, (fluid_synth_t * synth), (synth))
HD_FLUID_FORWARD(int, FLUID_FAILED, fluid_synth_process,
                 (fluid_synth_t * synth, int len, int nfx, float* fx[], int nout, float* out[]),
                 (synth, len, nfx, fx, nout, out))

} // extern "C"

#undef HD_FLUID_FORWARD
#undef HD_FLUID_FORWARD_VOID
