// The outside RealAudio encoder: a shared library that the program does not ship, named by its
// absolute path in the setting "RealAudioEncoder" (section "WINTUNE" of the program's INI file) and
// never searched for. It is loaded with the export job and speaks plain C: the six entry points
// below and the encoding request's fixed layout.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kRealAudioEncoderSetting = "RealAudioEncoder";

// One encoding: a wave file into one RealAudio file of one format (3612 bytes).
struct SRealAudioRequest {
    char source[260];
    char output[260];
    char title[1024];
    char author[1024];
    char copyright[1024];
    int32_t format;
    int32_t reserved;   // 0
    int32_t sixteen;    // 16
    int32_t perfectPlay;
    int32_t selectiveRecord;
};
static_assert(sizeof(SRealAudioRequest) == 3612);

// What the encoder gets in place of a progress bar: where to report the percentage done, and
// whether the user asked to stop (Cancel also calls DoAbort).
struct SRealAudioProgress {
    void* context;
    void (*setPercent)(void* context, int percent);
    int (*cancelled)(void* context);
};

class CRealAudioEncoderDll {
public:
    // An empty path loads nothing. A path that is not absolute is refused: a bare name would be
    // looked for along the library path, where any file of that name might answer.
    explicit CRealAudioEncoderDll(const std::string& path);
    ~CRealAudioEncoderDll();
    CRealAudioEncoderDll(const CRealAudioEncoderDll&) = delete;
    CRealAudioEncoderDll& operator=(const CRealAudioEncoderDll&) = delete;

    // True when the library loaded with every entry point.
    bool IsLoaded() const { return m_handle != nullptr; }
    // Why it is not loaded: the text the user reads.
    const std::string& GetError() const { return m_error; }

    int (*DoInit)(void* mainWindow) = nullptr;
    int (*DoAbort)() = nullptr;
    int (*DoEnd)() = nullptr;
    int (*DoEncode)(SRealAudioProgress* progress, SRealAudioRequest* request) = nullptr;
    // Looked up with the others, not called.
    void* GetWaveInfo = nullptr;
    // The file name the encoder gives a format's file when several formats go into one folder.
    const char* (*GetBWNFileName)(int32_t format) = nullptr;

    // Set by the progress box's Cancel.
    bool m_cancelled = false;

private:
    void Free();

    void* m_handle = nullptr;
    std::string m_error;
};
