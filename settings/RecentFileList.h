// The recent-file list of the File menu and the Quick Start dialog: a fixed number of paths, most
// recent first, kept in the settings store ("Recent File List", values "File1" on).
#pragma once

#include <string>
#include <vector>

class CRecentFileList {
public:
    // Older versions' lists arrive under this key too (see the settings migration).
    static constexpr const char* kSection = "Recent File List";

    explicit CRecentFileList(int size);

    // The number of places, used or not; a place is empty when its path is.
    int GetSize() const { return int(m_paths.size()); }
    const std::string& operator[](int index) const { return m_paths[size_t(index)]; }

    // Puts the file first: made absolute, it moves up from where the list already holds the
    // same file, otherwise the last place falls off. An empty path changes nothing. Writes.
    void Add(const std::string& path);
    // Takes the place out; the later ones move up. Writes.
    void Remove(int index);

    void ReadList();
    void WriteList() const;

    // What the user sees of a place: the path relative to folder when the file lies inside it,
    // otherwise the path shortened in its middle; at least the file name, "" for an empty place.
    std::string GetDisplayName(int index, const std::string& folder) const;

private:
    std::vector<std::string> m_paths;
};

// The program's list, made at start; null in tools and tests that start no program.
CRecentFileList* GetRecentFileList();
void SetRecentFileList(CRecentFileList* list);
