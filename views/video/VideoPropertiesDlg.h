// Video Properties: the "Video Settings" page (the clip's start time, its trims in SMPTE frames)
// and the "Info" page (the track's and the file's facts), in that order; the page shown last
// opens again. "Decoder..." and "More..." show the streams' parameters.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CSeq;
class CVideoClip;
class CVideoTrack;
class QLabel;
class QLineEdit;
class QTabWidget;
struct SVideoTimes;

class CVideoPropertiesDlg : public QDialog {
public:
    enum { IDC_START = 1792, IDC_TRIM_IN = 1793, IDC_TRIM_OUT = 1794, IDC_DECODER = 1816, IDC_MORE = 1808 };

    CVideoPropertiesDlg(CSeq* song, const SVideoTimes& times, int page, QWidget* parent = nullptr);

    // The values typed; false (with the field) when a text does not read as a time.
    bool ReadTimes(SVideoTimes& times, QWidget** wrong) const;
    int GetPage() const;
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* TrimInEdit() const { return m_trimIn; }
    QLineEdit* TrimOutEdit() const { return m_trimOut; }
    QTabWidget* Tabs() const { return m_tabs; }
    // The streams' parameters as "Decoder..." and "More..." show them.
    static QString StreamParameters(const CVideoClip& clip);
    // Tests run the dialog through this instead of exec() when it is set.
    static void SetRunHook(std::function<int(CVideoPropertiesDlg&)> hook);
    int Run();

private:
    CSeq* m_song;
    QTabWidget* m_tabs;
    QLineEdit* m_start;
    QLineEdit* m_trimIn;
    QLineEdit* m_trimOut;
    int32_t m_length;
};
