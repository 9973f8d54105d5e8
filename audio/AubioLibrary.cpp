// aubio opened on first use. Linked, its codec dependencies (a hundred and more libraries) would be
// mapped and relocated at the start of every process that holds the audio engine, a third of a
// second each, though only Extract Timing and Pitch Detection call it. These definitions stand in
// for the functions aubio.h declares and forward to the library's own; when it cannot be opened,
// the constructors answer null, which their callers already take as a failure.
#include "platform/sys/LazyLibrary.h"

#include <aubio/aubio.h>

namespace {

void* Library()
{
    static void* const handle = OpenLibrary({"libaubio.so.5", "libaubio.so"});
    return handle;
}

template <typename Fn>
Fn* Find(const char* name)
{
    return FindInLibrary<Fn>(Library(), name);
}

} // namespace

// Each forwarder looks its function up once; the lookups are thread-safe static initialisations.
#define HD_AUBIO_FORWARD(Ret, name, Params, Args)                                  \
    Ret name Params                                                                \
    {                                                                              \
        using R = Ret;                                                             \
        static auto* const fn = Find<R Params>(#name);                             \
        if (!fn)                                                                   \
            return R();                                                            \
        return fn Args;                                                            \
    }

extern "C" {

HD_AUBIO_FORWARD(fvec_t*, new_fvec, (uint_t length), (length))
HD_AUBIO_FORWARD(void, del_fvec, (fvec_t* s), (s))

HD_AUBIO_FORWARD(aubio_onset_t*, new_aubio_onset, (const char_t* method, uint_t buf, uint_t hop, uint_t rate),
                 (method, buf, hop, rate))
HD_AUBIO_FORWARD(void, aubio_onset_do, (aubio_onset_t* o, const fvec_t* in, fvec_t* out), (o, in, out))
HD_AUBIO_FORWARD(uint_t, aubio_onset_get_last, (const aubio_onset_t* o), (o))
HD_AUBIO_FORWARD(uint_t, aubio_onset_set_silence, (aubio_onset_t* o, smpl_t silence), (o, silence))
HD_AUBIO_FORWARD(uint_t, aubio_onset_set_minioi_ms, (aubio_onset_t* o, smpl_t minioi), (o, minioi))
HD_AUBIO_FORWARD(void, del_aubio_onset, (aubio_onset_t* o), (o))

HD_AUBIO_FORWARD(aubio_pitch_t*, new_aubio_pitch, (const char_t* method, uint_t buf, uint_t hop, uint_t rate),
                 (method, buf, hop, rate))
HD_AUBIO_FORWARD(void, aubio_pitch_do, (aubio_pitch_t* o, const fvec_t* in, fvec_t* out), (o, in, out))
HD_AUBIO_FORWARD(uint_t, aubio_pitch_set_unit, (aubio_pitch_t* o, const char_t* unit), (o, unit))
HD_AUBIO_FORWARD(uint_t, aubio_pitch_set_tolerance, (aubio_pitch_t* o, smpl_t tolerance), (o, tolerance))
HD_AUBIO_FORWARD(uint_t, aubio_pitch_set_silence, (aubio_pitch_t* o, smpl_t silence), (o, silence))
HD_AUBIO_FORWARD(smpl_t, aubio_pitch_get_confidence, (aubio_pitch_t* o), (o))
HD_AUBIO_FORWARD(void, del_aubio_pitch, (aubio_pitch_t* o), (o))

} // extern "C"

#undef HD_AUBIO_FORWARD
