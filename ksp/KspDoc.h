// A KSP program as a document: its text (UTF-8, lines ending in "\n" as the editor holds them),
// its file and its modified flag. Files hold code page 437 with CR LF line ends.
#pragma once

#include <string>

class CKspDoc {
public:
    // A comment line, a blank line, and a do form holding NIL, which the editor selects.
    static const char kNewProgramText[];

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& GetPathName() const { return m_path; }
    // The file's name, or "KSP" for a new program.
    std::string GetTitle() const;
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }

    // The whole file up to its first NUL, decoded, CR LF read as "\n". False with the reason in
    // *error, and the document as it was.
    bool Load(const std::string& path, std::string* error);
    // Written through a temporary file renamed into place. A character code page 437 lacks is
    // refused, with the reason naming it in *error, and nothing is written.
    bool Save(const std::string& path, std::string* error);

private:
    std::string m_text = kNewProgramText;
    std::string m_path;
    bool m_modified = false;
};
