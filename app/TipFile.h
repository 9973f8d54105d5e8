// The tip-of-the-day file: tips between a ">" that opens a line and "<" at a line end, "\n" a line
// break and "\p" a paragraph break inside them; reading wraps from the end of the file to its start.
#pragma once

#include <cstdio>
#include <string>

class CTipFile {
public:
    enum EResult { kTip, kNoTip, kSeekFailed };

    CTipFile() = default;
    ~CTipFile();
    CTipFile(const CTipFile&) = delete;
    CTipFile& operator=(const CTipFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    long Tell() const;
    bool Seek(long pos);

    // Reads from the current position to the end of the next tip. A file without any tip ends
    // the search after one whole pass (kNoTip); a failed seek back to the start gives
    // kSeekFailed with what was read.
    EResult ReadNextTip(std::string& text);

    // The file's creation time (its change time where the file system keeps none) as the C
    // library's ctime text without the trailing line end; empty when unknown.
    static std::string CreationStamp(const std::string& path);

private:
    int Next(int& wraps, bool& seekFailed);

    FILE* m_file = nullptr;
};
