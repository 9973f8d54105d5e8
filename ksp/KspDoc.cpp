// Loading and saving a KSP program file.
#include "ksp/KspDoc.h"

#include "ksp/KspCodePage.h"
#include "platform/sys/File.h"

#include <cstdint>

// Loads and stores a program document, turning code page 437 bytes with CR LF ends into UTF-8 text
// with "\n" ends and back. Load works on a local string and touches the members only after the
// read has succeeded. Save converts the whole text first and records the new path and the cleared
// flag only after the write.
const char CKspDoc::kNewProgramText[] = ";\n\n(do\n\tNIL\n)\n\n";

namespace {

constexpr size_t kMaxDocFileSize = 64u << 20;

}  // namespace

std::string CKspDoc::GetTitle() const
{
    if (m_path.empty())
        return "KSP";
    const size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

bool CKspDoc::Load(const std::string& path, std::string* error)
{
    std::string text;
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        if (error)
            *error = "Cannot read " + path;
        return false;
    }
    try {
        const int64_t length = file.GetLength();
        // Refused before anything is read.
        if (length < 0 || length > static_cast<int64_t>(kMaxDocFileSize)) {
            if (error)
                *error = "KSP file is too large";
            return false;
        }
        text.resize(static_cast<size_t>(length));
        // Read may return fewer bytes than asked for, so the text shrinks to what arrived. The
        // size limit above keeps the cast to 32 bits exact.
        text.resize(file.Read(text.data(), static_cast<uint32_t>(length)));
    } catch (const CFileException&) {
        if (error)
            *error = "Cannot read " + path;
        return false;
    }
    // One pass over the bytes: the text ends at the first NUL, and CR LF becomes "\n" (both are
    // the same bytes in the code page); then one conversion.
    size_t kept = 0;
    // Compacts in place, which works because kept never passes i. Only the CR directly before a
    // "\n" goes: "a\r\r\nb" becomes "a\r\nb".
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            text[kept++] = text[i];
    text.resize(kept);
    m_text = KspDecodeFileText(text);
    m_path = path;
    m_modified = false;
    return true;
}

bool CKspDoc::Save(const std::string& path, std::string* error)
{
    std::string lines;
    lines.reserve(m_text.size() + m_text.size() / 16);
    for (size_t i = 0; i < m_text.size(); ++i) {
        // The test looks at m_text, not at lines, so "\n\n" becomes two CR LF pairs, while a "\n"
        // already preceded by a CR gets no second one.
        if (m_text[i] == '\n' && (i == 0 || m_text[i - 1] != '\r'))
            lines += '\r';
        lines += m_text[i];
    }
    std::string bytes, missing;
    if (!KspEncodeFileText(lines, bytes, &missing)) {
        if (error)
            *error = "The character \"" + missing + "\" cannot be saved in a KSP file.";
        return false;
    }
    if (!WriteWholeFileSafely(path, bytes.data(), bytes.size())) {
        if (error)
            *error = "Cannot write " + path;
        return false;
    }
    m_path = path;
    m_modified = false;
    return true;
}
