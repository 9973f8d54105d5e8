/*
 * Keeps a fixed-size list of file paths in memory and mirrors it to the settings store. Adding and
 * removing shift the paths within the same number of places and write the list at once; reading it
 * in is a separate call. Paths are normalised before they are compared or stored, and shortened
 * only for display.
 */
#include "settings/RecentFileList.h"

#include "settings/RegKey.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A longer path is shortened in its middle, as a menu item has only so much room.
constexpr size_t kMaxDisplayLength = 30;

// Borrowed, not owned: whoever sets it keeps the list alive and clears the pointer before the list
// goes.
CRecentFileList* g_list = nullptr;

std::string Normalised(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    // If no absolute path can be made, the path is used as given. Trailing slashes are cut below,
    // but a lone "/" stays.
    if (ec)
        p = fs::path(path);
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Two names of one file: the same text, or the same file on disk (links, "..", another spelling).
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // The error code form does not throw. Files that cannot be examined, such as deleted ones,
    // count as different unless their texts match.
    std::error_code ec;
    return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

std::string Shortened(const std::string& path)
{
    if (path.size() <= kMaxDisplayLength)
        return path;
    std::vector<std::string> parts;
    size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    const std::string& name = parts.back();
    const std::string head = (path.front() == '/' ? "/" : "") + parts.front() + "/...";
    // The first folder, "...", then as many of the last folders as fit (one at least is left out).
    std::string best;
    std::string tail = "/" + name;
    // For "/home/music/projects/albums/old/first.sqp" the head "/home/..." has 9 characters. The
    // tail grows to "/albums/old/first.sqp" with 21, which makes exactly 30; adding "/projects"
    // would exceed the limit, so "/home/.../albums/old/first.sqp" is the result.
    for (size_t n = parts.size() - 1; n >= 2 && head.size() + tail.size() <= kMaxDisplayLength; --n) {
        best = head + tail;
        tail = "/" + parts[n - 1] + tail;
    }
    if (!best.empty())
        return best;
    if (std::string dots = ".../" + name; dots.size() <= kMaxDisplayLength)
        return dots;
    // The name is never cut, so the result can be longer than the limit.
    return name;
}

} // namespace

// At least one place, as Add relies on a first and a last element.
CRecentFileList::CRecentFileList(int size) : m_paths(size_t(std::max(size, 1))) {}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    const std::string full = Normalised(path);
    auto same = std::find_if(m_paths.begin(), m_paths.end(), [&](const std::string& p) {
        return !p.empty() && SameFile(p, full);
    });
    // A new file takes over the last place, whose path is lost.
    if (same == m_paths.end())
        same = m_paths.end() - 1;
    // Shifts the paths before the found place down by one, over it. Adding C to A, B, C, D gives
    // A, A, B, D, and writing the front then makes it C, A, B, D.
    std::move_backward(m_paths.begin(), same, same + 1);
    m_paths.front() = full;
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_paths.erase(m_paths.begin() + index);
    // An empty place at the end keeps the number of places constant.
    m_paths.emplace_back();
    WriteList();
}

void CRecentFileList::ReadList()
{
    CRegKey key(kSection);
    // Places count from 0 but value names from 1. A missing value reads as an empty place.
    for (size_t n = 0; n < m_paths.size(); ++n)
        m_paths[n] = key.GetStringEx(("File" + std::to_string(n + 1)).c_str(), "");
}

void CRecentFileList::WriteList() const
{
    CRegKey key(kSection, CRegKeyBase::modeCreate);
    // Empty places are left out, so that a shorter list leaves no stale entries behind.
    for (size_t n = 0; n < m_paths.size(); ++n) {
        const std::string name = "File" + std::to_string(n + 1);
        if (m_paths[n].empty())
            key.DeleteValue(name.c_str());
        else
            key.SetString(name.c_str(), m_paths[n].c_str());
    }
}

std::string CRecentFileList::GetDisplayName(int index, const std::string& folder) const
{
    if (index < 0 || index >= GetSize() || m_paths[size_t(index)].empty())
        return std::string();
    const std::string& path = m_paths[size_t(index)];
    if (!folder.empty()) {
        // Compares the names only, without touching the disk. A result that begins with ".." lies
        // outside the folder and falls through to the shortened form.
        const fs::path relative = fs::path(path).lexically_relative(fs::path(Normalised(folder)));
        if (!relative.empty() && relative.is_relative() && *relative.begin() != "..")
            return relative.string();
    }
    return Shortened(path);
}

CRecentFileList* GetRecentFileList()
{
    return g_list;
}

void SetRecentFileList(CRecentFileList* list)
{
    g_list = list;
}
