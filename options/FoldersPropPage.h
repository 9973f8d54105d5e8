// "Folders" of Global Options: the default folders of six kinds of files, each with a browse
// button.
#pragma once

#include "props/PropText.h"
#include "ui/GenPropertyPage.h"

#include <functional>
#include <string>

class CFoldersPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 542, kFolderCount = 6 };
    struct SFolder {
        int editId, browseId, titleId;
        const char* label;
        const char* valueName;  // under "UserPaths"
    };
    static const SFolder kFolders[kFolderCount];

    CFoldersPropPage();

    // Focus to the field, then the folder browser from the field's folder; true when one was taken.
    bool BrowseFolder(int index);

    // What picks a folder (title, start); empty for Cancel. Tests answer it.
    using FolderPicker = std::function<std::string(QWidget* owner, const QString& title, const std::string& start)>;
    static void SetFolderPicker(FolderPicker picker);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    static constexpr unsigned kNoLimit = ~0u;
    CPropText m_folders[kFolderCount] = {{"", kNoLimit}, {"", kNoLimit}, {"", kNoLimit},
                                         {"", kNoLimit}, {"", kNoLimit}, {"", kNoLimit}};
};
