/*
 * Lets the user pick a video file, describes its sound beside the list, and inserts it into the
 * song. RunInsertVideo drives the whole: it runs CVideoFileOpenDlg, copies the path, the audio
 * choice and the transport's state into the options, and hands them to InsertVideoFile, which is
 * given CVideoInsertBoxes for its questions and warnings. In the dialog, a change of file ends in
 * OnFileNameChange, which reads the clip only while "Show File Info" is on.
 */
#include "app/InsertVideoFileDlg.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "engine/MidiPorts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "editing/CommandText.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "video/VideoClip.h"
#include "video/edits/InsertVideo.h"
#include "video/edits/VideoTimes.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kVideoFilterId = 16874, kVideoDefaultExtId = 16950, kVideoReplaceId = 17353;

// The filter chosen last, for the program's run.
int g_videoFilterIndex = 0;

// The questions and warnings of Insert Video as message boxes.
class CVideoInsertBoxes : public IVideoInsertPrompts {
public:
    explicit CVideoInsertBoxes(QWidget* parent) : m_parent(parent) {}
    bool AskReplace() override
    {
        // Any answer but OK counts as no.
        return MessageBoxText(m_parent, LoadResText(kVideoReplaceId), QStringLiteral("Hearthdesk"), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    }
    void Warn(const std::string& text) override { WarningMessageText(QString::fromStdString(text)); }

private:
    QWidget* m_parent;
};

} // namespace

CVideoFileOpenDlg::CVideoFileOpenDlg(QWidget* parent, bool audioImportDisabled)
    : CGenFileDialog(true, LoadResText(kVideoDefaultExtId), QString(), LoadFilterText(kVideoFilterId), parent),
      m_audioImportDisabled(audioImportDisabled)
{
    // The menu text of Insert > Video File, cleaned.
    setWindowTitle(QString::fromUtf8(GetCommandMenuText(ID_INSERT_VIDEO_FILE)));
    // Unlike the base dialog, this one does not let the user rename or delete files or make
    // folders.
    setOption(QFileDialog::ReadOnly, true);
    setFileMode(QFileDialog::ExistingFile);
    StartInUserFolder("VideoFileFolder");
    SelectFilterIndex(g_videoFilterIndex);

    QVBoxLayout* column = AddSidePanel(kTemplateId);
    QWidget* panel = SidePanel();
    m_import = new QCheckBox(QStringLiteral("&Import Audio Stream"), panel);
    SetDlgCtrlID(m_import, IDC_IMPORT_AUDIO);
    m_info = new QCheckBox(QStringLiteral("&Show File Info"), panel);
    SetDlgCtrlID(m_info, IDC_SHOW_INFO);
    m_unknown = QStringLiteral("Unknown");
    m_tag = new QLabel(m_unknown, panel);
    SetDlgCtrlID(m_tag, IDC_FORMAT_TAG);
    m_format = new QLabel(panel);
    SetDlgCtrlID(m_format, IDC_ATTRIBUTES);
    m_length = new QLabel(panel);
    SetDlgCtrlID(m_length, IDC_FILE_LENGTH);
    // The choice is forced off, and stays off because the user cannot toggle a disabled box.
    if (m_audioImportDisabled) {
        m_importAudio = false;
        m_import->setEnabled(false);
    }
    // Set before the signals are connected, so the starting state triggers no preview.
    m_import->setChecked(m_importAudio);
    m_info->setChecked(m_showInfo);
    column->addWidget(m_import);
    column->addWidget(m_info);
    FinishSidePanel({{"Audio Format:", m_tag}, {"Attributes:", m_format}, {"Audio Length:", m_length}});

    connect(m_import, &QCheckBox::toggled, this, [this](bool on) { m_importAudio = on; });
    connect(m_info, &QCheckBox::toggled, this, [this](bool on) {
        m_showInfo = on;
        // Turning it on describes the file already picked; turning it off leaves the last texts
        // standing.
        if (on)
            OnFileNameChange(CurrentPath());
    });
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { OnFileNameChange(path); });
    // Typing a name does not select a file in the list, so the field is watched as well;
    // m_lastPreviewed absorbs a double report of one pick.
    if (QLineEdit* name = NameEdit())
        connect(name, &QLineEdit::textChanged, this, [this] { OnFileNameChange(CurrentPath()); });
}

void CVideoFileOpenDlg::OnFileNameChange(const QString& path)
{
    if (!m_showInfo || path.isEmpty() || !QFileInfo(path).isFile() || path == m_lastPreviewed)
        return;
    // Noted before the clip is opened, so a file that fails is not opened again until another one
    // has been tried.
    m_lastPreviewed = path;
    int32_t result = 0;
    std::unique_ptr<CVideoClip> clip = CVideoClip::Create(path.toStdString(), result);
    // A clip that cannot be opened and one without sound show the same "Unknown".
    if (clip && clip->GetFacts().hasAudio) {
        const SVideoAudioTexts texts = DescribeVideoAudio(clip->GetFacts(), m_unknown.toStdString());
        m_tag->setText(QString::fromStdString(texts.tag));
        m_format->setText(QString::fromStdString(texts.format));
        m_length->setText(QString::fromStdString(texts.length));
    } else {
        m_tag->setText(m_unknown);
        m_format->clear();
        m_length->clear();
    }
}

void CVideoFileOpenDlg::accept()
{
    // Cancel does not come here, so it leaves the remembered filter alone.
    g_videoFilterIndex = FilterIndex();
    CGenFileDialog::accept();
}

// True only when the video went in; no song, no audio document, Cancel and a failed insert all
// give false.
bool RunInsertVideo(CTunemillDoc& doc, QWidget* parent)
{
    CSeq* song = doc.GetSong();
    if (!song || !song->GetAudDocument())
        return false;
    CVideoFileOpenDlg dialog(parent);
    const QString path = dialog.ExecForPath();
    if (path.isEmpty())
        return false;
    const IPlayTransport& transport = doc.Transport();
    SVideoInsertOptions options;
    options.path = path.toStdString();
    options.importAudio = dialog.GetImportAudio();
    options.transportRunning = transport.IsRunning() || transport.IsRecording();
    options.firstAudioPort = transport.AudioChannelToPort(0);
    // A failed insert leaves the song as it was, its modified mark too.
    const bool wasModified = doc.IsModified();
    CVideoInsertBoxes boxes(parent);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const EVideoInsert result = InsertVideoFile(&doc, options, boxes);
    QGuiApplication::restoreOverrideCursor();
    if (result != videoInserted) {
        // The insert may have set the mark on its way, so the value from before is put back.
        doc.SetModifiedFlag(wasModified);
        return false;
    }
    doc.NotifyViews(nullptr, hintTrackReplaced, -1);
    return true;
}
