#include "document/SeqFileException.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/DocReports.h"
#include "document/StatusText.h"
#include "song/SongFileStatus.h"

#include <string>

int CSeqFileException::StatusStringId(int status)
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

bool CSeqFileException::GetErrorMessage(char* buffer, size_t size, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || size == 0)
        return true;
    CopyAtCharBoundary(buffer, size, GetErrorMessage());
    return true;
}

std::string CSeqFileException::GetErrorMessage() const
{
    int id = StatusStringId(m_status);
    if (id == 0)
        return std::string();
    std::string text = GetResString(GetResourceModule(), id);
    if (id == 16415)
        text += " (" + std::to_string(m_status) + ")";
    return text;
}

void ReportFileError(int status)
{
    if (status == sfsSuccess)
        return;
    DocWarning(CSeqFileException(status).GetErrorMessage());
}
