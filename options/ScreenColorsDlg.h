// "Colors": the 26 screen colours with a live preview in every view, each a fixed colour or one
// of six system colours; Defaults; whether OK keeps them for the next session; and the main
// window's wallpaper (Default, None, a picture file), which is applied and stored at once.
#pragma once

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "resources/CommandIds.h"
#include "ui/GenDialog.h"

#include <functional>
#include <string>

class CColorSwatch;
class QListWidget;
class QTimer;

// Deletes and makes again the shared pens, then every song's views repaint.
void ApplyScreenColors();

// The wallpaper setting "Wallpaper": "" default (0), "-none-" (1), else a picture file (2).
int GetWallpaperMode();
// Applies the choice to the main window and stores it at once.
void SetWallpaperChoice(int mode, const std::string& path);

class CScreenColorsDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 353, kListId = 1575, kSwatchId = 1189, kSaveId = 1267, kFirstScreenId = 1576,
                kSpecificId = 1582, kDefaultWallpaperId = 1583, kNoWallpaperId = 1584, kCustomWallpaperId = 1585,
                kChooseColorId = 1190, kDefaultsId = 1443, kCustomWallpaperCmd = 1708, kPreviewCmd = 1012 };
    enum EScreen { kSpecific = 6 };
    enum EWallpaper { kWallpaperDefault, kWallpaperNone, kWallpaperCustom };

    explicit CScreenColorsDlg(QWidget* parent);

    QListWidget* GetList() const { return m_list; }
    CColorSwatch* GetSwatch() const { return m_swatch; }

    // Tests answer the file and colour choosers: an empty path for Cancel.
    using FilePicker = std::function<std::string(QWidget* owner, const QString& title, const QString& folder)>;
    static void SetWallpaperPicker(FilePicker picker);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowEntry(bool redraw);
    void OnFollowChoice(int id);
    void OnChooseColor();
    void OnDefaults();
    void OnWallpaper(int id);
    void OnCustomWallpaper();
    void SchedulePreview();

    CPropBool m_save;
    CPropEnum<EScreen> m_screen{kSpecific, 0, 6};
    CPropEnum<EWallpaper> m_wallpaper{0, 0, 2};
    QListWidget* m_list = nullptr;
    CColorSwatch* m_swatch = nullptr;
    QTimer* m_preview = nullptr;
    int m_customRunning = 0;
};

// Command ID_TOOLS_COLORS: runs the dialog; anything but OK puts back every colour it changed.
void ShowScreenColorsDlg(QWidget* parent);
