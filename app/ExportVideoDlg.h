// File > Export Video to AVI: the save dialog with the compression settings below the file list
// (video and audio compressors, each with "Props..." for the encoder's own options, key-frame rate,
// data rate and quality), and the command that writes the song's video clip with them.
#pragma once

#include "app/GenFileDialog.h"
#include "video/VideoExport.h"

#include <vector>

class CTunemillDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class CVideoFileSaveDlg : public CGenFileDialog {
public:
    enum {
        kTemplateId = 575,
        IDC_CHANGE_SETTINGS = 1806, IDC_VIDEO_COMPRESSOR = 1807, IDC_AUDIO_COMPRESSOR = 1809, IDC_VIDEO_PROPS = 1810,
        IDC_AUDIO_PROPS = 1811, IDC_KEYFRAME_RATE = 1812, IDC_DATA_RATE = 1813, IDC_QUALITY = 1814, IDC_QUALITY_TEXT = 1818,
    };

    CVideoFileSaveDlg(QWidget* parent, std::vector<SVideoEncoderChoice> video, std::vector<SVideoEncoderChoice> audio);

    // The settings as the controls stand.
    SVideoExportSettings GetSettings() const;
    QComboBox* VideoCombo() const { return m_video; }
    QComboBox* AudioCombo() const { return m_audio; }
    QLineEdit* KeyFrameEdit() const { return m_keyFrames; }
    QLineEdit* DataRateEdit() const { return m_dataRate; }
    QSlider* QualitySlider() const { return m_quality; }
    QLabel* QualityText() const { return m_qualityText; }
    QPushButton* VideoPropsButton() const { return m_videoProps; }

private:
    void OnVideoChosen();
    void OnAudioChosen();
    void EditOptions(bool video);

    std::vector<SVideoEncoderChoice> m_videoChoices, m_audioChoices;
    QComboBox* m_video = nullptr;
    QComboBox* m_audio = nullptr;
    QPushButton* m_videoProps = nullptr;
    QPushButton* m_audioProps = nullptr;
    QLineEdit* m_keyFrames = nullptr;
    QLineEdit* m_dataRate = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityText = nullptr;
    QCheckBox* m_change = nullptr;
    std::map<std::string, std::string> m_videoOptions, m_audioOptions;
};

// Export Video to AVI: the dialog, then the active clip written with its settings. True when a
// file was written.
bool RunExportVideo(CTunemillDoc& doc, QWidget* parent);
