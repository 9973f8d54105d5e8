// A named user folder (songs, templates, KSP, layouts, audio, ...): a default kept under the
// settings key "UserPaths" and a current folder that dialogs start in and follow. A folder that
// is missing or invalid falls back to the program's folder (the program-data folder).
#pragma once

#include <string>

class CUserPath {
public:
    // With a parent, the parent's default becomes this folder's default; then Load runs.
    CUserPath(int id, const char* valueName, const CUserPath* parent = nullptr);

    int GetId() const { return m_id; }
    const std::string& GetValueName() const { return m_valueName; }
    const std::string& GetDefault() const { return m_default; }
    const std::string& GetPath() const { return m_current; }

    // The default becomes the normalised folder, and so does the current folder; saved when asked.
    void SetDefault(const std::string& folder, bool save);
    // The current folder becomes the normalised folder (a file's path gives its folder). False,
    // and nothing changes, when no folder is left.
    bool SetPath(const std::string& folder);

    void Load();
    bool Save() const;

    // The current folder, "/" when needed, the name, and the extension with a "." when it has none.
    std::string MakePath(const std::string& fileName, const std::string& extension = {}) const;

private:
    int m_id;
    std::string m_valueName;
    std::string m_default;
    std::string m_current;
};

// Trims blanks and validates; with fallback an unusable text becomes the program's folder.
bool NormalizeFolder(std::string& text, bool fallback);
// True when the text names an existing folder, or a path whose folder exists (the text is then
// cut to that folder); one trailing "/" is removed, except from "/" itself.
bool ValidateFolder(std::string& text);
// The program's folder, the fallback of every user folder.
std::string GetProgramFolder();
