// One counted string of a chunk body: a length byte and that many bytes, no terminator.
#pragma once

#include <string>

class CChunkScope;

class CCountedString {
public:
    // False, with the scope's status set to sfsReadError, when the length byte or the text does
    // not fit in what is left of the chunk; nothing beyond the chunk is read.
    bool Read(CChunkScope& scope);
    // The text as stored (bytes of the file).
    const std::string& GetBytes() const { return m_bytes; }
    // The text in memory's encoding (UTF-8).
    std::string Get() const;
    void Free() { m_bytes.clear(); m_bytes.shrink_to_fit(); }

private:
    std::string m_bytes;
};
