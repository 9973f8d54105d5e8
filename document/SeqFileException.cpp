/*
 * Turns a song file status into its text, for a caller's buffer or as a warning. The status alone
 * decides the text.
 */
#include "document/SeqFileException.h"

#include "document/DocReports.h"
#include "document/StatusText.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"

#include <string>

bool CSeqFileException::GetErrorMessage(char* buffer, size_t size, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    // With nowhere to write, the answer is still true, and any help context is already 0.
    if (!buffer || size == 0)
        return true;
    CopyAtCharBoundary(buffer, size, GetErrorMessage());
    return true;
}

std::string CSeqFileException::GetErrorMessage() const
{
    return SongFileStatusText(m_status);
}

void ReportFileError(int status)
{
    if (status == sfsSuccess)
        return;
    DocWarning(CSeqFileException(status).GetErrorMessage());
}
