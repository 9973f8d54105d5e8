// One counted string of a chunk body.
#include "song/CountedString.h"

#include "song/ChunkScope.h"
#include "song/FileText.h"

bool CCountedString::Read(CChunkScope& scope)
{
    // Cleared first, so a failed read leaves no text of an earlier string.
    m_bytes.clear();
    uint8_t n = 0;
    if (!scope.Read(&n, 1))
        return false;
    m_bytes.resize(n);
    // A length of 0 passes and gives an empty text.
    if (!scope.Read(m_bytes.data(), n)) {
        m_bytes.clear();
        return false;
    }
    return true;
}

std::string CCountedString::Get() const { return FileTextToUtf8(m_bytes); }
