#pragma once
// Where the tests find the source tree's files and the build tree's programs.
// The two roots are compiled into TestPaths.cpp alone, not onto every test file's command line, so
// that a test file compiles to the same object in every checkout and the compiler cache shares it.

#include <string>
#include <string_view>

namespace hd::test {

// The source root, or a path below it ("tests/data/smf/a.mid"; a leading '/' is allowed).
std::string SourcePath(std::string_view relative = {});
// The source tree's tests/data, or a path below it.
std::string DataPath(std::string_view relative = {});
// The build tree's root, or a path below it ("tools/songcmd/songcmd").
std::string BuildPath(std::string_view relative = {});

}  // namespace hd::test
