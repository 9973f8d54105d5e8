// Insert > Wave File's open dialog: Qt's own file dialog with a side panel that previews the
// chosen file, shows its format and length, and holds the program-wide Stereo Split flag.
#pragma once

#include "app/GenFileDialog.h"

class IPlayTransport;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

class CInsertWaveFileDlg : public CGenFileDialog {
public:
    enum {
        kTemplateId = 251,
        IDC_PLAY = 443,
        IDC_STEREO_SPLIT = 1258,
        IDC_FORMAT_TAG = 1259,
        IDC_ATTRIBUTES = 1260,
        IDC_FILE_LENGTH = 1187,
    };

    // transport: what Play previews the file through.
    CInsertWaveFileDlg(QWidget* parent, IPlayTransport& transport);
    ~CInsertWaveFileDlg() override;

    // Shows the details of a file (none: the panel's empty state).
    void ShowDetails(const QString& path);
    bool IsPreviewPlaying() const { return m_playing; }

protected:
    void done(int result) override;

private:
    void OnPlay();
    void OnWatch();
    void StopPreview();

    IPlayTransport& m_transport;
    QPushButton* m_play = nullptr;
    QTimer* m_watch = nullptr;
    QCheckBox* m_split = nullptr;
    QLabel* m_tag = nullptr;
    QLabel* m_attributes = nullptr;
    QLabel* m_length = nullptr;
    QString m_unknown;
    bool m_playing = false;
};

// Runs the dialog in the user's wave-file folder, previewing through the transport; the chosen
// path ("" on Cancel), and the folder remembered as the chosen file's.
QString RunInsertWaveFileDialog(QWidget* parent, IPlayTransport& transport);
