/*
 * Keeps one set of folder objects, made on first use, and finds a folder in it by comparing value
 * names. A reload replaces the whole set, while the audio store's folder is read through a fresh
 * object outside it.
 */
#include "app/AppUserFolders.h"

#include "audio/AudStore.h"
#include "settings/UserPath.h"

#include <cstring>
#include <memory>

namespace {

// Members are built from top to bottom, so sqp and wav stand before the folders that take them as
// parent.
struct SFolders {
    CUserPath sqp{0, "SqpFolder"};
    CUserPath tpl{0, "TplFolder", &sqp};
    CUserPath ksp{0, "KspFolder", &sqp};
    CUserPath layout{0, "LayoutFolder", &sqp};
    CUserPath wav{0, "WavFileFolder"};
    CUserPath video{0, "VideoFileFolder", &wav};
    CUserPath sysx{0, "SysxFileFolder", &sqp};
    CUserPath playList{0, "PlayListFolder", &sqp};
    CUserPath groove{0, "GrooveFolder", &sqp};
    CUserPath panel{0, "PanelFolder", &sqp};
    CUserPath help{0, "HelpFolder"};

    // The lookup sees only what is listed here, so a new folder needs an entry and a larger count.
    // The pointers lead into this same object, so it must not be copied.
    CUserPath* All[11] = {&sqp, &tpl, &ksp, &layout, &wav, &video, &sysx, &playList, &groove, &panel, &help};
};

std::unique_ptr<SFolders>& Folders()
{
    static std::unique_ptr<SFolders> folders;
    if (!folders)
        folders = std::make_unique<SFolders>();
    return folders;
}

} // namespace

CUserPath* GetAppUserFolder(const char* valueName)
{
    for (CUserPath* folder : Folders()->All)
        if (valueName && folder->GetValueName() == valueName)
            return folder;
    return nullptr;
}

void ReloadAppUserFolders()
{
    // The old set is destroyed here, so pointers handed out before are no longer valid.
    Folders() = std::make_unique<SFolders>();
}

void UseAudioFolderSetting()
{
    CAudStore::SetFolder(CUserPath(0, "WavFileFolder").GetPath());
}
