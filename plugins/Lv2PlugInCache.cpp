/*
 * Keeps the plug-in list as text lines of tab-separated fields and decides whether that text still
 * fits the bundles on disk. Lv2SearchPath gives the folders, Lv2BundleKey turns them into a
 * fingerprint, and ReadLv2PlugInCache hands out a list only when the fingerprint stored in the
 * file equals the one passed in. FormatLv2PlugInCache and ParseLv2PlugInCache are mirror images: a
 * change to the fields of one needs the same change in the other and a new header line.
 */
#include "plugins/Lv2PlugInCache.h"

#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"
#include "plugins/PlugInClassId.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The first line of a file must equal this exactly, so changing it makes files already written
// count as no list.
constexpr const char* kCacheHeader = "hearthdesk-lv2-list 1";
// Far beyond any real list; a bigger file is not read into memory.
constexpr size_t kMaxCacheBytes = 16u << 20;
// Limits the audio ports accepted for each direction of a plug-in; sixteen times this, 65536,
// limits the plug-ins in one file.
constexpr int kMaxPorts = 4096;

// Backslash, tab and line ends are the characters that would break the line format, so each
// becomes a backslash and a letter or a second backslash. A key of several lines thus fits on one:
// its line ends are written as \n.
std::string Escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Undoes Escaped on the range from..to. A raw null or carriage return, an unknown escape or a
// backslash as the last character gives false, since Escaped never writes the last three and a
// null marks damage; out may then hold part of the text.
bool Unescape(const char* from, const char* to, std::string& out)
{
    out.clear();
    for (const char* p = from; p < to; ++p) {
        if (*p == '\0' || *p == '\r')
            return false;
        if (*p != '\\') {
            out += *p;
            continue;
        }
        if (++p == to)
            return false;
        switch (*p) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// The fields of one line, split at its tabs and unescaped.
bool Fields(const char* from, const char* to, std::vector<std::string>& fields)
{
    // An empty range still yields one empty field, so after success fields[0] can be read without
    // a check. Two tabs in a row likewise give an empty field between them.
    fields.clear();
    for (const char* start = from;;) {
        const char* tab = std::find(start, to, '\t');
        fields.emplace_back();
        if (!Unescape(start, tab, fields.back()))
            return false;
        if (tab == to)
            return true;
        start = tab + 1;
    }
}

// Reads a plain decimal number from 0 to limit. Six digits at most keep the sum below 1000000, so
// the int cannot overflow; "0" passes while "", "07" and "-1" do not. "12" is built as 1, then 1 *
// 10 + 2. After false, value may have been changed.
bool Count(const std::string& text, int limit, int& value)
{
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= limit;
}

// Nanoseconds of a file's last change; -1 when it is missing.
long long ModifiedAt(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

// An LV2_PATH that is set but empty gives an empty path, not the default list. Empty parts are
// dropped, and only a leading "~/" is expanded: with HOME as /home/u, "~/.lv2" becomes /home/u
// plus "/.lv2". Without HOME the part stays as written.
std::string Lv2SearchPath()
{
    // lilv's own default on 64-bit Linux; the world is told this same list, so that the key and
    // the reading always cover the same folders.
    const char* set = std::getenv("LV2_PATH");
    const std::string raw = set ? set : "~/.lv2:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2";
    const char* home = std::getenv("HOME");
    std::string path;
    size_t at = 0;
    while (at <= raw.size()) {
        size_t end = raw.find(':', at);
        if (end == std::string::npos)
            end = raw.size();
        std::string folder = raw.substr(at, end - at);
        if (home && folder.rfind("~/", 0) == 0)
            folder = home + folder.substr(1);
        if (!folder.empty()) {
            if (!path.empty())
                path += ':';
            path += folder;
        }
        // After the last part this is one past the size, which ends the loop.
        at = end + 1;
    }
    return path;
}

std::string Lv2BundleKey(const std::string& searchPath)
{
    std::string key = "format 1\n";
    // The missing features stored for each plug-in depend on what the host supports, so a change
    // of that list has to make the kept file stale.
    for (const std::string& feature : CLv2World::SupportedFeatures())
        key += "feature " + feature + "\n";
    key += "path " + searchPath + "\n";
    size_t at = 0;
    while (at <= searchPath.size()) {
        size_t end = searchPath.find(':', at);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = searchPath.substr(at, end - at);
        at = end + 1;
        if (folder.empty())
            continue;
        // A folder that does not exist is entered with the time -1, so creating it later changes
        // the key.
        key += "dir " + std::to_string(ModifiedAt(folder)) + " " + folder + "\n";
        std::vector<std::string> names;
        // The error code keeps a missing or unreadable folder from throwing: it simply adds no
        // names.
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec))
            names.push_back(it->path().filename().string());
        // A directory is listed in no fixed order; without sorting, the same bundles could give
        // different keys.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string bundle = folder + "/" + name;
            const long long manifest = ModifiedAt(bundle + "/manifest.ttl");
            if (manifest < 0)
                continue;  // not a bundle: lilv passes it by too
            key += "bundle " + std::to_string(ModifiedAt(bundle)) + " " + std::to_string(manifest) + " " + bundle + "\n";
        }
    }
    return key;
}

// Writes the header, the key line, one line for each plug-in and an end line with their number.
// Missing features come last because their count varies. The class id is left out, since the
// parser makes it again from the URI.
std::string FormatLv2PlugInCache(const std::string& key, const std::vector<SLv2PlugInInfo>& plugins)
{
    std::string text = std::string(kCacheHeader) + "\n";
    text += "key\t" + Escaped(key) + "\n";
    for (const SLv2PlugInInfo& p : plugins) {
        text += "plugin\t" + Escaped(p.uri) + "\t" + Escaped(p.name) + "\t" + std::to_string(p.audioIns) + "\t" +
                std::to_string(p.audioOuts) + "\t" + Escaped(p.comment) + "\t" + Escaped(p.helpPage);
        for (const std::string& feature : p.missingFeatures)
            text += "\t" + Escaped(feature);
        text += "\n";
    }
    text += "end\t" + std::to_string(plugins.size()) + "\n";
    return text;
}

// Works on local copies and hands them over only after the end line was accepted, so a failure
// halfway leaves both results empty. The order is fixed: header, key, plug-ins, end. Empty data
// never reaches an end line and is refused too.
bool ParseLv2PlugInCache(const char* data, size_t size, std::string& key, std::vector<SLv2PlugInInfo>& plugins)
{
    key.clear();
    plugins.clear();
    std::string readKey;
    std::vector<SLv2PlugInInfo> read;
    std::vector<std::string> fields;
    bool haveKey = false, ended = false;
    const char* end = data + size;
    for (const char* line = data; line < end;) {
        // Each line, the last included, must close with a line feed; text after the last one means
        // the file was cut.
        const char* lf = std::find(line, end, '\n');
        if (lf == end || ended)
            return false;  // a cut file, or anything after its end
        if (line == data) {
            if (std::string(line, lf) != kCacheHeader)
                return false;
        } else {
            if (!Fields(line, lf, fields))
                return false;
            if (!haveKey) {
                if (fields.size() != 2 || fields[0] != "key")
                    return false;
                readKey = fields[1];
                haveKey = true;
            } else if (fields[0] == "plugin") {
                // Seven fields are the tag and the six fixed facts; whatever follows is a missing
                // feature.
                if (fields.size() < 7 || read.size() >= static_cast<size_t>(kMaxPorts) * 16)
                    return false;
                SLv2PlugInInfo info;
                info.uri = fields[1];
                info.name = fields[2];
                // The scan keeps only named plug-ins with audio both ways, so an empty name or a
                // zero count is treated as damage.
                if (info.uri.empty() || info.name.empty() || !Count(fields[3], kMaxPorts, info.audioIns) ||
                    !Count(fields[4], kMaxPorts, info.audioOuts) || info.audioIns == 0 || info.audioOuts == 0)
                    return false;
                info.comment = fields[5];
                info.helpPage = fields[6];
                for (size_t i = 7; i < fields.size(); ++i) {
                    if (fields[i].empty())
                        return false;
                    info.missingFeatures.push_back(fields[i]);
                }
                info.clsid = ClassIdFromUri(info.uri);
                read.push_back(std::move(info));
            } else if (fields[0] == "end") {
                // The count catches whole plug-in lines that were lost or added, which the line
                // checks alone would let through.
                int count = 0;
                if (fields.size() != 2 || !Count(fields[1], 1 << 20, count) || static_cast<size_t>(count) != read.size())
                    return false;
                ended = true;
            } else {
                return false;
            }
        }
        line = lf + 1;
    }
    if (!ended)
        return false;
    key = std::move(readKey);
    plugins = std::move(read);
    return true;
}

std::string Lv2PlugInCachePath()
{
    return GetUserDataPath("lv2-plugins.cache");
}

bool ReadLv2PlugInCache(const std::string& path, const std::string& key, std::vector<SLv2PlugInInfo>& plugins)
{
    plugins.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and fails, yet its bytes count: a file of 70000 bytes
    // arrives as 65536 and then 4464, and gcount lets the second part in.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxCacheBytes)
            return false;
    }
    std::string fileKey;
    // The parser may have filled plugins before the key turns out to differ, so they are cleared
    // again here.
    if (!ParseLv2PlugInCache(text.data(), text.size(), fileKey, plugins) || fileKey != key) {
        plugins.clear();
        return false;
    }
    return true;
}

// An empty path gives false without trying to write.
bool WriteLv2PlugInCache(const std::string& path, const std::string& key, const std::vector<SLv2PlugInInfo>& plugins)
{
    const std::string text = FormatLv2PlugInCache(key, plugins);
    return !path.empty() && WriteWholeFileSafely(path, text.data(), text.size());
}
