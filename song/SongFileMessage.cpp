#include "song/SongFileMessage.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "song/SongFileStatus.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int StatusStringId(int status)
{
    // Every status has its own text: one that is not out of memory is never reported as such.
    switch (status) {
    case sfsOutOfMemory: return 16411;
    case sfsAudioEngine: return 16412;
    case sfsBadFormat: return 16414;
    case sfsCannotOpen: return 16417;
    case sfsReadError: return 16419;
    case sfsWriteError: return 16420;
    case sfsMissingAudio: return 17147;
    case sfsLoopsCut: return 17148;
    case sfsEffectsCleared: return 17149;
    case sfsAudioEngine16: return 16413;
    case sfsMonoEffectsReplaced: return 17331;
    case sfsMissingVideo: return 17363;
    case sfsSuccess: return 0;
    default: return 16415;
    }
}

// Every file the loader does not know ends in the MIDI reader: what that reader missed is news
// only for a file named as a MIDI file.
bool NamedAsMidi(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    const char* tail = path.c_str() + dot;
    for (const char* ext : {".mid", ".mff", ".midi", ".kar"})
        if (strcasecmp(tail, ext) == 0)
            return true;
    return false;
}

std::string ErrorText(const char* what, const std::string& path, int status, std::string detail)
{
    std::string reason;
    if (status == sfsCannotOpen) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            reason = std::strerror(errno);
        else
            ::close(fd);
    }
    if (reason.empty())
        reason = SongFileStatusText(status);
    // The status's text continues the sentence, unless it starts with a word in capitals.
    if (!reason.empty() && std::isupper(static_cast<unsigned char>(reason[0])) &&
        !(reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[1]))))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    if (status == sfsBadFormat && !NamedAsMidi(path))
        detail.clear();
    if (!detail.empty())
        reason += " (" + detail + ")";
    return std::string(what) + " '" + path + "': " + reason;
}

} // namespace

std::string SongFileStatusText(int status)
{
    const int id = StatusStringId(status);
    if (id == 0)
        return std::string();
    std::string text = GetResString(GetResourceModule(), id);
    if (id == 16415)
        text += " (" + std::to_string(status) + ")";
    return text;
}

std::string SongReadErrorText(const std::string& path, int status, const std::string& detail)
{
    // What a reader makes of no bytes at all (no "MThd" header) hides the plain cause.
    struct stat st{};
    if (status != sfsCannotOpen && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        return "Cannot read file '" + path + "': the file is empty";
    return ErrorText("Cannot read file", path, status, detail);
}

std::string SongWriteErrorText(const std::string& path, int status)
{
    return ErrorText("Cannot write file", path, status, {});
}
