// The windows of a RealAudio encoding job: the sheet's two pages (the clip's texts and options,
// the formats with their variants) and the progress box with its Cancel.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/PropertyPage.h"

class CRealAudioExport;
class QLabel;
class QProgressBar;

class CRealAudioSettingsDlg : public CPropertyPage {
public:
    enum { kTemplateId = 280, kHelpContext = 131352 };
    enum { IDC_FILE_NAME = 1001, IDC_TITLE = 1002, IDC_AUTHOR = 1003, IDC_COPYRIGHT = 1004, IDC_PERFECT_PLAY = 1005,
           IDC_SELECTIVE_RECORD = 1006 };
    explicit CRealAudioSettingsDlg(CRealAudioExport& job);
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    CRealAudioExport& m_job;
};

class CRealAudioFormatsDlg : public CPropertyPage {
public:
    enum { kTemplateId = 278, kHelpContext = 131350 };
    // Format f's check box is IDC_FORMAT + f; its variants' radio buttons IDC_VARIANT + 10 f + v.
    enum { IDC_FORMAT = 1100, IDC_VARIANT = 1200 };
    explicit CRealAudioFormatsDlg(CRealAudioExport& job);
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    static int VariantCount(int format);

private:
    // The format's variants are enabled only while it is ticked (and, for a mono source, only the
    // mono ones).
    void EnableVariants(int format);

    CRealAudioExport& m_job;
};

// Modeless, over the main window, while the formats are encoded.
class CRealAudioProgressDlg : public CDialog {
public:
    enum { kTemplateId = 279, IDC_TEXT = 1301, IDC_PROGRESS = 1302 };
    CRealAudioProgressDlg(QWidget* parent, bool* cancelled, int (*abort)());
    void SetText(const QString& text);
    void SetPercent(int percent);
    // The encoding is over: closing the box cancels nothing.
    void Finish();

protected:
    void OnCancel() override;

private:
    bool* m_cancelled;
    int (*m_abort)();
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};
