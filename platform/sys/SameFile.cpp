/*
 * Compares device and inode when both paths can be examined, and the resolved paths when neither
 * can.
 */
#include "platform/sys/SameFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

// Links are followed in the part that exists and the rest is normalised: with /a/link pointing to
// /b, /a/link/gone becomes /b/gone.
std::filesystem::path ResolvedPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).lexically_normal() : resolved;
}

} // namespace

bool IsSameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    struct stat sa{}, sb{};
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    return ResolvedPath(a) == ResolvedPath(b);
}
