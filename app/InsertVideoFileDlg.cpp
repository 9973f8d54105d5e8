#include "app/InsertVideoFileDlg.h"

#include "app/AppUserFolders.h"
#include "document/DocEngine.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "engine/MidiPorts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "editing/CommandText.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "song/Seq.h"
#include "video/VideoClip.h"
#include "video/edits/InsertVideo.h"
#include "video/edits/VideoTimes.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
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
    setOption(QFileDialog::ReadOnly, true);
    setFileMode(QFileDialog::ExistingFile);
    if (CUserPath* folder = GetAppUserFolder("VideoFileFolder"))
        setDirectory(QString::fromStdString(folder->GetPath()));
    SelectFilterIndex(g_videoFilterIndex);

    m_panel = new QWidget(this);
    SetDlgCtrlID(m_panel, kTemplateId);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(6, 0, 0, 0);
    m_import = new QCheckBox(QStringLiteral("&Import Audio Stream"), m_panel);
    SetDlgCtrlID(m_import, IDC_IMPORT_AUDIO);
    m_info = new QCheckBox(QStringLiteral("&Show File Info"), m_panel);
    SetDlgCtrlID(m_info, IDC_SHOW_INFO);
    m_unknown = QStringLiteral("Unknown");
    m_tag = new QLabel(m_unknown, m_panel);
    SetDlgCtrlID(m_tag, IDC_FORMAT_TAG);
    m_format = new QLabel(m_panel);
    SetDlgCtrlID(m_format, IDC_ATTRIBUTES);
    m_length = new QLabel(m_panel);
    SetDlgCtrlID(m_length, IDC_FILE_LENGTH);
    if (m_audioImportDisabled) {
        m_importAudio = false;
        m_import->setEnabled(false);
    }
    m_import->setChecked(m_importAudio);
    m_info->setChecked(m_showInfo);
    column->addWidget(m_import);
    column->addWidget(m_info);
    column->addSpacing(8);
    const std::pair<const char*, QLabel*> rows[] = {
        {"Audio Format:", m_tag}, {"Attributes:", m_format}, {"Audio Length:", m_length}};
    for (const auto& [text, value] : rows) {
        column->addWidget(new QLabel(QString::fromLatin1(text), m_panel));
        value->setContentsMargins(12, 0, 0, 4);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(value);
    }
    column->addStretch(1);
    m_panel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88888888 Samples (8888.88 Seconds)")) + 24);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_panel, 0, grid->columnCount(), grid->rowCount(), 1);
    resize(sizeHint().expandedTo(size()));

    connect(m_import, &QCheckBox::toggled, this, [this](bool on) { m_importAudio = on; });
    connect(m_info, &QCheckBox::toggled, this, [this](bool on) {
        m_showInfo = on;
        if (on)
            OnFileNameChange(CurrentPath());
    });
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { OnFileNameChange(path); });
    if (QLineEdit* name = NameEdit())
        connect(name, &QLineEdit::textChanged, this, [this] { OnFileNameChange(CurrentPath()); });
}

QString CVideoFileOpenDlg::CurrentPath() const
{
    const QLineEdit* name = NameEdit();
    if (name && !name->text().isEmpty())
        return directory().absoluteFilePath(name->text());
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void CVideoFileOpenDlg::OnFileNameChange(const QString& path)
{
    if (!m_showInfo || path.isEmpty() || !QFileInfo(path).isFile() || path == m_lastPreviewed)
        return;
    m_lastPreviewed = path;
    int32_t result = 0;
    std::unique_ptr<CVideoClip> clip = CVideoClip::Create(path.toStdString(), result);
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
    g_videoFilterIndex = FilterIndex();
    CGenFileDialog::accept();
}

bool RunInsertVideo(CTunemillDoc& doc, QWidget* parent)
{
    CSeq* song = doc.GetSong();
    if (!song || !song->GetAudDocument())
        return false;
    CVideoFileOpenDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString path = dialog.GetPathName();
    if (path.isEmpty())
        return false;
    if (CUserPath* folder = GetAppUserFolder("VideoFileFolder"))
        folder->SetPath(QFileInfo(path).absolutePath().toStdString());
    IDocEngine& engine = IDocEngine::Get();
    SVideoInsertOptions options;
    options.path = path.toStdString();
    options.importAudio = dialog.GetImportAudio();
    options.transportRunning = engine.IsTransportRunning() || engine.IsRecording();
    options.firstAudioPort = AudioChannelToPort(0);
    // A failed insert leaves the song as it was, its modified mark too.
    const bool wasModified = doc.IsModified();
    CVideoInsertBoxes boxes(parent);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const EVideoInsert result = InsertVideoFile(&doc, options, boxes);
    QGuiApplication::restoreOverrideCursor();
    if (result != videoInserted) {
        doc.SetModifiedFlag(wasModified);
        return false;
    }
    doc.NotifyViews(nullptr, hintTrackReplaced, -1);
    return true;
}
