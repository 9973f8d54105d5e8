// The LV2 plug-in list kept between runs in the program-data folder ("lv2-plugins.cache"), so
// that a start whose LV2 bundles have not changed reads one small file instead of every bundle's
// data. The file holds the key of the bundles it was made from (every folder of the LV2 path and
// every bundle folder in them, with the modification times of the folder and of its manifest,
// the host's features and the format) and each audio plug-in's facts; a file whose key differs
// from the bundles on disk now is not used. The file is read as untrusted text: anything damaged
// is no list (the caller reads the bundles again and writes a new file).
#pragma once

#include "plugins/Lv2World.h"

#include <cstddef>
#include <string>
#include <vector>

// The folders lilv reads: LV2_PATH when set, else the library's own default list, with "~"
// expanded, separated by ":".
std::string Lv2SearchPath();

// The key of the bundles under the path as they are on disk now.
std::string Lv2BundleKey(const std::string& searchPath);

// The file's text of a list made from the bundles of key.
std::string FormatLv2PlugInCache(const std::string& key, const std::vector<SLv2PlugInInfo>& plugins);
// False for anything but a whole file as FormatLv2PlugInCache writes it; key and plugins are
// then left empty. Each plug-in's class id is made from its URI.
bool ParseLv2PlugInCache(const char* data, size_t size, std::string& key, std::vector<SLv2PlugInInfo>& plugins);

// The cache file's path in the program-data folder.
std::string Lv2PlugInCachePath();
// The list of the file when its key is key; false when there is no such file or it is damaged
// or made from other bundles.
bool ReadLv2PlugInCache(const std::string& path, const std::string& key, std::vector<SLv2PlugInInfo>& plugins);
// Saves through a temporary file renamed into place; false when it could not be written.
bool WriteLv2PlugInCache(const std::string& path, const std::string& key, const std::vector<SLv2PlugInInfo>& plugins);
