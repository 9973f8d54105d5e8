// A song file's load or save status as an error: thrown where a load or save fails and reported
// with the status's own text.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

class CSeqFileException {
public:
    explicit CSeqFileException(int status, std::string detail = {}) : m_status(status), m_detail(std::move(detail)) {}

    int GetStatus() const { return m_status; }
    // What the reader found wrong, when it could tell; not part of the status's text.
    const std::string& GetDetail() const { return m_detail; }
    // The text for the status, cut at a character boundary to fit size; help context 0.
    bool GetErrorMessage(char* buffer, size_t size, unsigned* helpContext) const;
    std::string GetErrorMessage() const;

private:
    int m_status;
    std::string m_detail;
};

// Warns with the status's text; nothing for success.
void ReportFileError(int status);
