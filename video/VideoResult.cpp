/*
 * Turns a result code into a short message: the video classes' own codes have fixed sentences, and
 * a value outside them is looked up as an FFmpeg error code.
 */
#include "video/VideoResult.h"

#include "video/FfmpegLibrary.h"

std::string VideoErrorText(int32_t result, size_t maxChars)
{
    std::string text;
    switch (result) {
    case vidOk: text = "No error."; break;
    case vidMissing: text = "The video file could not be found."; break;
    case vidAbort: text = "Operation aborted."; break;
    case vidFail: text = "Unspecified error."; break;
    case vidOutOfMemory: text = "Not enough memory."; break;
    case vidInvalidArg: text = "Invalid argument."; break;
    case vidNoVideo: text = "The file holds no video stream that can be decoded."; break;
    case vidUnavailable: text = "Video support is unavailable: FFmpeg's libraries could not be loaded."; break;
    default: {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        // av_strerror returns a negative value when it has no description for the code; the
        // message then shows the number itself in hex.
        if (Ff().av_strerror(result, buf, sizeof buf) < 0)
            snprintf(buf, sizeof buf, "Error 0x%08X.", static_cast<unsigned>(result));
        text = buf;
    }
    }
    if (text.size() > maxChars)
        text.resize(maxChars);
    return text;
}
