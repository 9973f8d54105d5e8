// Insert > Video File's open dialog: Qt's own file dialog with a side panel holding "Import
// Audio Stream" and "Show File Info", which previews the chosen file's audio format; and the
// command that runs it and inserts the file as one undo step.
#pragma once

#include "app/GenFileDialog.h"

class CTunemillDoc;
class QCheckBox;
class QLabel;

class CVideoFileOpenDlg : public CGenFileDialog {
public:
    enum {
        kTemplateId = 552,
        IDC_FORMAT_TAG = 1259,
        IDC_ATTRIBUTES = 1260,
        IDC_FILE_LENGTH = 1187,
        IDC_IMPORT_AUDIO = 1745,
        IDC_SHOW_INFO = 1800,
    };

    explicit CVideoFileOpenDlg(QWidget* parent, bool audioImportDisabled = false);

    bool GetImportAudio() const { return m_importAudio; }
    bool GetShowFileInfo() const { return m_showInfo; }
    QCheckBox* ImportAudioBox() const { return m_import; }
    QCheckBox* ShowInfoBox() const { return m_info; }
    QLabel* TagLabel() const { return m_tag; }
    QLabel* FormatLabel() const { return m_format; }
    QLabel* LengthLabel() const { return m_length; }
    // Previews the file when "Show File Info" is on and it differs from the last one shown.
    void OnFileNameChange(const QString& path);

    void accept() override;

private:
    bool m_importAudio = true;
    bool m_audioImportDisabled = false;
    bool m_showInfo = false;
    QString m_unknown;
    QString m_lastPreviewed;
    QCheckBox* m_import = nullptr;
    QCheckBox* m_info = nullptr;
    QLabel* m_tag = nullptr;
    QLabel* m_format = nullptr;
    QLabel* m_length = nullptr;
};

// Insert Video: the dialog, then the file as the song's video (the replace question, the audio
// import) as one undo step. True when a video was inserted.
bool RunInsertVideo(CTunemillDoc& doc, QWidget* parent);
