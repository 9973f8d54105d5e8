#include "app/TipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

namespace {

bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

} // namespace

CTipFile::~CTipFile()
{
    Close();
}

bool CTipFile::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "r");
    return m_file != nullptr;
}

void CTipFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

long CTipFile::Tell() const
{
    return m_file ? std::ftell(m_file) : -1;
}

bool CTipFile::Seek(long pos)
{
    if (!m_file || pos < 0)
        return false;
    // A position past the end is a file that shrank: reading starts again at its first tip.
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(m_file);
    return std::fseek(m_file, pos <= size ? pos : 0, SEEK_SET) == 0;
}

int CTipFile::Next(int& wraps, bool& seekFailed)
{
    int c = std::fgetc(m_file);
    if (c != EOF)
        return c;
    // Two wraps in one search mean a whole pass found no tip to finish.
    if (++wraps > 1 || std::fseek(m_file, 0, SEEK_SET) != 0) {
        seekFailed = wraps <= 1;
        return EOF;
    }
    c = std::fgetc(m_file);
    if (c == EOF)
        ++wraps; // an empty file
    return c;
}

CTipFile::EResult CTipFile::ReadNextTip(std::string& text)
{
    text.clear();
    if (!m_file)
        return kNoTip;
    int wraps = 0;
    bool seekFailed = false;
    bool inTip = false;
    bool skipLineEnds = false;
    // Only a ">" that opens its line starts a tip: a header line may show the marker in quotes.
    bool lineStart = true;
    if (const long pos = std::ftell(m_file); pos > 0 && std::fseek(m_file, pos - 1, SEEK_SET) == 0)
        lineStart = IsLineEnd(std::fgetc(m_file));
    int c;
    while ((c = Next(wraps, seekFailed)) != EOF) {
        if (skipLineEnds && IsLineEnd(c))
            continue;
        skipLineEnds = false;
        if (!inTip) {
            if (std::ftell(m_file) == 1)
                lineStart = true;  // the file's first character, also after a wrap
            if (c == '>' && lineStart) {
                inTip = true;
                skipLineEnds = true;
            }
            lineStart = IsLineEnd(c);
            continue;
        }
        if (c == '<') {
            int n = Next(wraps, seekFailed);
            if (n == EOF)
                break;
            if (IsLineEnd(n)) {
                // "\r\n" is one line end.
                if (n == '\r') {
                    int m = std::fgetc(m_file);
                    if (m != '\n' && m != EOF)
                        std::ungetc(m, m_file);
                }
                break;
            }
            c = n; // the "<" is dropped; the character after it counts as it is
            if (c == '<') {
                std::ungetc(c, m_file);
                continue;
            }
        }
        if (c == '\\') {
            int n = Next(wraps, seekFailed);
            if (n == 'n' || n == 'p') {
                text += n == 'n' ? "\n" : "\n\n";
                skipLineEnds = true;
                continue;
            }
            text += '\\';
            if (n == EOF)
                break;
            std::ungetc(n, m_file);
            continue;
        }
        if (c == '\r')
            continue;
        text += c == '\n' ? ' ' : char(c);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.pop_back();
    if (seekFailed)
        return kSeekFailed;
    return c == EOF && !inTip ? kNoTip : kTip;
}

std::string CTipFile::CreationStamp(const std::string& path)
{
    time_t when = 0;
#ifdef STATX_BTIME
    struct statx sx{};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) == 0)
        when = (sx.stx_mask & STATX_BTIME) ? time_t(sx.stx_btime.tv_sec) : time_t(sx.stx_ctime.tv_sec);
    else
        return {};
#else
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    when = st.st_ctime;
#endif
    char buffer[64];
    struct tm local{};
    localtime_r(&when, &local);
    if (!std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &local))
        return {};
    return buffer;
}
