// User folders and the folder rules they share.
#include "settings/UserPath.h"

#include "settings/RegKey.h"
#include "platform/sys/AppPaths.h"

#include <sys/stat.h>

namespace {
const char kUserPathsKey[] = "UserPaths";

bool IsFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void DropTrailingSlash(std::string& s)
{
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
} // namespace

std::string GetProgramFolder() { return GetProgramDataDir(); }

bool ValidateFolder(std::string& text)
{
    // Only absolute folders: a relative one would depend on where the program was started.
    if (text.empty() || text[0] != '/')
        return false;
    if (IsFolder(text)) {
        DropTrailingSlash(text);
        return true;
    }
    // Not a folder itself, so the last part is taken as a file name, which need not exist.
    // "/songs/a.mid" gives "/songs"; "/a.mid" has its last slash at 0 and gives "/". The leading
    // slash tested above makes sure rfind finds one.
    size_t slash = text.rfind('/');
    std::string folder = slash == 0 ? std::string("/") : text.substr(0, slash);
    DropTrailingSlash(folder);
    if (!IsFolder(folder))
        return false;
    text = folder;
    return true;
}

bool NormalizeFolder(std::string& text, bool fallback)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    text = text.substr(b, e - b);
    if (!text.empty() && ValidateFolder(text))
        return true;
    if (!fallback)
        return false;
    // The fallback passes through the same check, so the result can be false here too, with text
    // left at the program's folder.
    text = GetProgramFolder();
    return ValidateFolder(text);
}

CUserPath::CUserPath(int id, const char* valueName, const CUserPath* parent)
    : m_id(id), m_valueName(valueName ? valueName : "")
{
    // The default has to be in place before Load, which hands it to the registry read as the text
    // to fall back on.
    m_default = parent ? parent->GetDefault() : GetProgramFolder();
    NormalizeFolder(m_default, true);
    m_current = m_default;
    Load();
}

void CUserPath::SetDefault(const std::string& folder, bool save)
{
    m_default = folder;
    NormalizeFolder(m_default, true);
    m_current = m_default;
    if (save)
        Save();
}

bool CUserPath::SetPath(const std::string& folder)
{
    // Works on a copy, because NormalizeFolder trims its argument even when it then fails.
    std::string f = folder;
    if (!NormalizeFolder(f, false))
        return false;
    m_current = f;
    return true;
}

void CUserPath::Load()
{
    if (!m_valueName.empty()) {
        CRegKey key(kUserPathsKey);
        m_default = key.GetStringEx(m_valueName.c_str(), m_default.c_str());
    }
    // A stored folder may have gone since it was saved, so it is checked again. The current folder
    // then restarts from the default, dropping one chosen through SetPath.
    NormalizeFolder(m_default, true);
    m_current = m_default;
}

bool CUserPath::Save() const
{
    if (m_valueName.empty())
        return false;
    CRegKey key(kUserPathsKey, CRegKeyBase::modeCreate);
    // Stores the default, not the current folder: a choice made through SetPath alone is not kept.
    return key.SetString(m_valueName.c_str(), m_default.c_str()) == REG_OK;
}

std::string CUserPath::MakePath(const std::string& fileName, const std::string& extension) const
{
    std::string path = m_current;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += fileName;
    if (!extension.empty()) {
        if (extension[0] != '.')
            path += '.';
        path += extension;
    }
    return path;
}
