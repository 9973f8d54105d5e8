/*
 * Builds paths by joining text to a fixed root, without checking the disk.
 */
#include "support/TestPaths.h"

namespace hd::test {
namespace {

std::string Below(std::string root, std::string_view relative)
{
    if (relative.empty())
        return root;
    // "a.mid" and "/a.mid" both give root + "/a.mid"; front() needs the empty case gone.
    if (relative.front() != '/')
        root += '/';
    root += relative;
    return root;
}

}  // namespace

std::string SourcePath(std::string_view relative) { return Below(HD_SOURCE_ROOT, relative); }
// Joins adjacent literals, so HD_SOURCE_ROOT must be a string literal.
std::string DataPath(std::string_view relative) { return Below(HD_SOURCE_ROOT "/tests/data", relative); }
std::string BuildPath(std::string_view relative) { return Below(HD_BUILD_ROOT, relative); }

}  // namespace hd::test
