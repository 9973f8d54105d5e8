// Loading and saving a KSP program file.
#include "ksp/KspDoc.h"

#include "ksp/KspCodePage.h"
#include "platform/sys/File.h"

#include <cstdint>
#include <vector>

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
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        if (error)
            *error = "Cannot read " + path;
        return false;
    }
    if (bytes.size() > kMaxDocFileSize) {
        if (error)
            *error = "KSP file is too large";
        return false;
    }
    std::string raw(bytes.begin(), bytes.end());
    if (const size_t nul = raw.find('\0'); nul != std::string::npos)
        raw.resize(nul);
    const std::string decoded = KspDecodeFileText(raw);
    std::string text;
    text.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i)
        if (!(decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n'))
            text += decoded[i];
    m_text = std::move(text);
    m_path = path;
    m_modified = false;
    return true;
}

bool CKspDoc::Save(const std::string& path, std::string* error)
{
    std::string lines;
    lines.reserve(m_text.size() + m_text.size() / 16);
    for (size_t i = 0; i < m_text.size(); ++i) {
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
