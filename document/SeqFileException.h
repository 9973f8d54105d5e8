// A song file's load or save status as an error: thrown where a load or save fails and reported
// with the status's own text.
#pragma once

#include <cstddef>
#include <string>

class CSeqFileException {
public:
    explicit CSeqFileException(int status) : m_status(status) {}

    int GetStatus() const { return m_status; }
    // The string id that tells what the status means.
    static int StatusStringId(int status);
    // The text for the status, cut at a character boundary to fit size; help context 0.
    bool GetErrorMessage(char* buffer, size_t size, unsigned* helpContext) const;
    std::string GetErrorMessage() const;

private:
    int m_status;
};

// Warns with the status's text; nothing for success.
void ReportFileError(int status);
