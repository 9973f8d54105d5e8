// What python3-mido reads from a MIDI file, as rows merged stably by (tick, track), mapped the way
// the loader maps a file onto a song; and the same text form for an event of the song.
#pragma once

#include "song/Event.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kBlupi = "/usr/share/planetblupi/music/music001.mid";

struct Row {
    int32_t time;
    int track;
    std::string text;
    bool operator==(const Row& o) const { return time == o.time && track == o.track && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.time << " t" << r.track << " " << r.text;
}

// What mido reads, mapped the way the loader maps a file onto a song, merged stably by (tick, track).
inline std::vector<Row> MidoRows(const std::string& path)
{
    std::vector<Row> rows;
    std::istringstream in(ShellOutput("/usr/bin/python3 " + hd::test::SourcePath("tests/data/smf/mido_reference.py") + " expect " + path + " 2>/dev/null"));
    std::string line;
    int track = -1;
    while (std::getline(in, line)) {
        int n;
        if (std::sscanf(line.c_str(), "track %d", &n) == 1) {
            track = n;
            continue;
        }
        int32_t time;
        int used = 0;
        if (track >= 0 && line.size() > 2 && line[0] == ' ' && std::sscanf(line.c_str(), " %d %n", &time, &used) == 1)
            rows.push_back({time, track, line.substr(static_cast<size_t>(used))});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.time != b.time ? a.time < b.time : a.track < b.track;
    });
    return rows;
}

// The same text form for an event of the song.
inline std::string Describe(const CEvent& e)
{
    char text[96] = "";
    const int c = e.GetChannel();
    switch (e.GetType()) {
    case CEvent::Note:
        std::snprintf(text, sizeof text, "note c%d k%d v%d d%d", c, e.GetKey(), e.GetData2() & 0x7F, e.GetDuration());
        break;
    case CEvent::Control:
        std::snprintf(text, sizeof text, "ctrl c%d #%d=%d", c, e.GetData1(), e.GetData2());
        break;
    case CEvent::Patch:
        std::snprintf(text, sizeof text, "patch c%d p%d b%d m%d", c, e.GetPatch(), e.GetBank(), e.GetBankMethod());
        break;
    case CEvent::Wheel:
        std::snprintf(text, sizeof text, "wheel c%d %d", c, e.GetWheelValue());
        break;
    case CEvent::ChanAft:
        std::snprintf(text, sizeof text, "caft c%d %d", c, e.GetData1());
        break;
    case CEvent::KeyAft:
        std::snprintf(text, sizeof text, "kaft c%d k%d p%d", c, e.GetKey(), e.GetData2() & 0x7F);
        break;
    default:
        std::snprintf(text, sizeof text, "kind %d", e.GetKind());
    }
    return text;
}


} // namespace
