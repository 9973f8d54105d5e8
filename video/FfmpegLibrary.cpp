#include "video/FfmpegLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <type_traits>

namespace {

// What a missing function answers: FFmpeg's way of failing for its return type.
template <typename R, typename... A>
R Missing(A...)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else if constexpr (std::is_integral_v<R> && std::is_signed_v<R>)
        return static_cast<R>(AVERROR(ENOSYS));
    else
        return R{};
}

// Deduced from the entry, so that the functions' attributes (unused results) stay out of the
// template's arguments.
template <typename R, typename... A>
void StandIn(R (*&entry)(A...))
{
    entry = &Missing<R, A...>;
}

FfmpegApi StandIns(std::string error)
{
    FfmpegApi api;
#define HD_FFMPEG_STAND_IN(name) StandIn(api.name);
    HD_FFMPEG_FUNCTIONS(HD_FFMPEG_STAND_IN)
#undef HD_FFMPEG_STAND_IN
    api.error = std::move(error);
    return api;
}

std::string LastDlError(const char* fallback)
{
    const char* e = dlerror();
    return e ? e : fallback;
}

#define HD_FFMPEG_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
// The libraries of the headers we were built with: another major version has another layout.
constexpr const char* kLibraries[5] = {
    HD_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
    HD_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    HD_FFMPEG_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    HD_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    HD_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef HD_FFMPEG_SONAME

std::atomic<const FfmpegApi*> g_testing{nullptr};

}  // namespace

FfmpegApi LoadFfmpeg(const char* const (&names)[5])
{
    // Never closed: FFmpeg keeps threads and registrations that outlive any one caller.
    void* handles[5] = {};
    for (int i = 0; i < 5; ++i) {
        handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            return StandIns(LastDlError(names[i]));
    }
    FfmpegApi api;
    auto find = [&](const char* name) -> void* {
        for (void* h : handles)
            if (void* f = dlsym(h, name))
                return f;
        return nullptr;
    };
#define HD_FFMPEG_FIND(name)                                              \
    api.name = reinterpret_cast<decltype(&::name)>(find(#name));          \
    if (!api.name)                                                        \
        return StandIns(std::string("FFmpeg lacks the function ") + #name);
    HD_FFMPEG_FUNCTIONS(HD_FFMPEG_FIND)
#undef HD_FFMPEG_FIND
    api.available = true;
    return api;
}

const FfmpegApi& Ff()
{
    if (const FfmpegApi* testing = g_testing.load(std::memory_order_acquire))
        return *testing;
    // Never destroyed: decoders that outlive main (a song's video state) still free through it.
    static const FfmpegApi* const loaded = new FfmpegApi(LoadFfmpeg(kLibraries));
    return *loaded;
}

void UseFfmpegForTesting(const FfmpegApi* api) { g_testing.store(api, std::memory_order_release); }
