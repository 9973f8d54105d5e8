// The engine's include graph has no circle. A header and its source count as one node (X.h and
// X.cpp are "X"), so a source that reaches back to a header whose source includes it is a circle
// too: that is how parts came to reach each other through global state.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Nodes are paths below root without extension, as the include lines name them
// ("engine/core/SeqCore"); only includes that start with the prefix count.
Graph ReadIncludeGraph(const fs::path& root, const std::string& folder)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)\.(h|hpp)")re");
    Graph graph;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::string node = fs::relative(entry.path(), root).replace_extension().generic_string();
        auto& edges = graph[node];
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include) && m[1].str().rfind(folder + "/", 0) == 0 && m[1].str() != node)
                edges.insert(m[1].str());
    }
    return graph;
}

// One circle as its node list (first node repeated at the end); empty when there is none.
std::vector<std::string> FindCircle(const Graph& graph)
{
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path, circle;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        auto it = graph.find(node);
        if (it != graph.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    auto from = std::find(path.begin(), path.end(), next);
                    circle.assign(from, path.end());
                    circle.push_back(next);
                    return true;
                }
                if (state[next] == 0 && visit(next))
                    return true;
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph)
        if (state[node] == 0 && visit(node))
            return circle;
    return {};
}

std::string Join(const std::vector<std::string>& nodes)
{
    std::string s;
    for (const std::string& n : nodes)
        s += (s.empty() ? "" : " -> ") + n;
    return s;
}

fs::path SourceRoot() { return hd::test::SourcePath(); }

TEST(IncludeGraph, TheEngineIncludesNoFileThatReachesBackToIt)
{
    Graph graph = ReadIncludeGraph(SourceRoot(), "engine");
    ASSERT_TRUE(graph.count("engine/Engine")) << "engine sources not found under " << SourceRoot();
    ASSERT_TRUE(graph.count("engine/core/SeqCore"));
    std::vector<std::string> circle = FindCircle(graph);
    EXPECT_TRUE(circle.empty()) << "include circle: " << Join(circle);

    // The parts get what they need from the engine when they are made: only the engine itself,
    // the transport's static calls and their clients reach the engine object.
    const std::set<std::string> mayReachTheEngine = {"engine/Engine", "engine/EnginePlay", "engine/EngineStepRecord", "engine/Transport",
                                                     "engine/PlayPauseGuard", "engine/edits/EngineEditTransport"};
    for (const auto& [node, edges] : graph)
        if (edges.count("engine/Engine") || edges.count("engine/Transport"))
            EXPECT_TRUE(mayReachTheEngine.count(node)) << node << " reaches the engine object";
}

TEST(IncludeGraph, ACircleThroughASourceFileIsFound)
{
    fs::path root = fs::temp_directory_path() / ("hdincludes" + std::to_string(::getpid()));
    fs::create_directories(root / "lib" / "sub");
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(root / name) << text; };
    // Like the ports and a device of theirs: each source includes the other's header.
    write("lib/Ports.h", "#pragma once\n");
    write("lib/Ports.cpp", "#include \"lib/Ports.h\"\n#include \"lib/sub/Device.h\"\n#include <vector>\n");
    write("lib/sub/Device.h", "#pragma once\n#include \"other/Thing.h\"\n");
    write("lib/sub/Device.cpp", "#include \"lib/sub/Device.h\"\n  #  include \"lib/Ports.h\"\n");
    write("lib/Top.cpp", "#include \"lib/Ports.h\"\n");
    Graph graph = ReadIncludeGraph(root, "lib");
    EXPECT_EQ(graph["lib/sub/Device"], (std::set<std::string>{"lib/Ports"}));  // outside includes ignored
    std::vector<std::string> circle = FindCircle(graph);
    ASSERT_EQ(circle.size(), 3u) << Join(circle);
    EXPECT_EQ(circle.front(), circle.back());
    EXPECT_EQ((std::set<std::string>(circle.begin(), circle.end())), (std::set<std::string>{"lib/Ports", "lib/sub/Device"}));

    // Moving the device list into the ports (no include back) breaks it.
    write("lib/sub/Device.cpp", "#include \"lib/sub/Device.h\"\n");
    EXPECT_TRUE(FindCircle(ReadIncludeGraph(root, "lib")).empty());
    fs::remove_all(root);
}

}  // namespace
