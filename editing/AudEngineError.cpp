#include "editing/AudEngineError.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEngine.h"
#include "editing/EditWarning.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kInvalidArg = 0x80070057u, kAccessDenied = 0x80070005u, kFail = 0x80004005u;
constexpr uint32_t kFilterRangeFirst = 0x80040200u, kFilterRangeLast = 0x80040265u;
constexpr uint32_t kFormatNotSupported1 = 0x8004022Au, kFormatNotSupported2 = 0x80040207u;

std::string ResText(int id)
{
    const char* text = GetResString(GetResourceModule(), id);
    return text ? text : "";
}

std::string Heading(const char* kind, uint32_t result)
{
    char text[256];
    std::snprintf(text, sizeof text, ResText(17049).c_str(), kind, static_cast<unsigned long>(result));
    return text;
}

} // namespace

std::string AudioEngineErrorText(int status, uint32_t code, int32_t result)
{
    if (status == AUD_ERR_NONE || status == AUD_ERR_CANCELLED)
        return std::string();
    if (status == AUD_ERR_DISK_FULL)
        return ResText(code == AUD_CODE_DISK_FULL ? 16884 : static_cast<int>(code));
    // Our engine's own failures without a result word: memory, or a file it could not use.
    if (result == 0)
        return ResText(status == AUD_ERR_NO_MEMORY ? IDS_AUD_OUT_OF_MEMORY : 17048);
    const uint32_t h = static_cast<uint32_t>(result);
    if (h == kInvalidArg)
        return ResText(17047);
    if (h >= kFilterRangeFirst && h <= kFilterRangeLast) {
        // The filter library's own texts are not there on this system: the heading alone, or the
        // format text for the two codes that mean it.
        std::string text = Heading("DirectShow", h);
        if (h == kFormatNotSupported1 || h == kFormatNotSupported2)
            text += ResText(17046);
        return text;
    }
    if ((h >> 16 & 0x1FFF) == 7) {
        if (h == kAccessDenied)
            return ResText(17334);
        // The system's text of the error number the engine met.
        std::string system = std::strerror(static_cast<int>(h & 0xFFFF));
        if (system.size() > 1024)
            system.resize(1024);
        return Heading("Win32", h) + system;
    }
    if (h == kFail)
        return ResText(17048);
    return ResText(IDS_AUD_OUT_OF_MEMORY);
}

bool ReportAudioEngineError()
{
    uint32_t code = 0;
    int32_t result = 0;
    const int status = AudGetLastError(&code, &result);
    const std::string text = AudioEngineErrorText(status, code, result);
    if (!text.empty())
        ShowEditWarningText(text);
    return false;
}
