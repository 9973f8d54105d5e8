// Clean Audio Disk: Find lists the store files of the audio folder that no project or template
// under the scan roots names and no open song uses; the user may play them and delete them here.
// Nothing is listed after any project could not be read: its audio would be offered otherwise.
#pragma once

#include "ui/GenDialog.h"

#include <string>
#include <vector>

class IPlayTransport;
class QListWidget;
class QTimer;

class CCleanAudioDiskDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 231,
        IDC_FILES = 1181,
        IDC_FIND = 1182,
        IDC_PLAY = 1183,
        IDC_DELETE = 1184,
        IDC_DELETE_ALL = 1185,
        IDC_STATUS = 1186,
    };

    // roots: where projects are looked for, from index first on; folder: the audio folder;
    // transport: what Play previews a file through.
    CCleanAudioDiskDlg(std::vector<std::string> roots, int first, std::string folder, IPlayTransport& transport,
                       QWidget* parent = nullptr);
    ~CCleanAudioDiskDlg() override;

    QListWidget* Files() const { return m_files; }
    bool IsPlaying() const { return m_playing; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void OnFind();
    void OnPlay();
    void OnDelete();
    void OnDeleteAll();
    void StopPlaying();
    void EnableListButtons(bool enable);
    // Deletes the listed file at row; false (with a beep) when it cannot.
    bool DeleteRow(int row);

    std::vector<std::string> m_roots;
    int m_first;
    std::string m_folder;
    IPlayTransport& m_transport;
    QListWidget* m_files = nullptr;
    QTimer* m_watch = nullptr;
    bool m_playing = false;
};

// Tools > Clean Audio Disk over the projects under the home folder and the local disks from
// "DriveScanStart" of the program's INI section "CleanAudioDisk" on; true when it ended with Close.
bool RunCleanAudioDisk(QWidget* parent);
