/*
 * Asks for a target file and compression settings, then exports the active clip of the song's
 * video track with them. RunExportVideo drives it: it checks the clip, runs the dialog for a path,
 * and hands GetSettings' result to ExportVideoClip. Inside the dialog, the combo boxes carry
 * encoder names as item data, and the chosen name decides which controls and option pages are
 * available. Options edited on a page are kept per video and audio side, and last only until
 * another encoder is chosen there.
 */
#include "app/ExportVideoDlg.h"

#include "document/TunemillDoc.h"
#include "editing/CommandText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kExportFilterId = 16949, kExportExtId = 16950, kNoCompressionId = 16955;

// Gives -1 for text that holds no positive int, which stands for "no number given": "15" gives 15,
// while an empty field, "0" or a number too large for int gives -1.
int EditNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    return ok && v > 0 ? v : -1;
}

} // namespace

CVideoFileSaveDlg::CVideoFileSaveDlg(QWidget* parent, std::vector<SVideoEncoderChoice> video,
                                     std::vector<SVideoEncoderChoice> audio)
    : CGenFileDialog(false, LoadResText(kExportExtId), QString(), LoadFilterText(kExportFilterId), parent),
      m_videoChoices(std::move(video)), m_audioChoices(std::move(audio))
{
    setWindowTitle(QString::fromUtf8(GetCommandMenuText(ID_FILE_EXPORT_VIDEO)));
    StartInUserFolder("VideoFileFolder");
    QWidget* extra = ExtraArea();
    SetDlgCtrlID(extra, kTemplateId);
    auto* grid = new QGridLayout(extra);
    grid->setContentsMargins(0, 6, 0, 0);
    // Builds one row: label, combo and button in columns 0 to 2. The button comes back through the
    // reference, the combo as the result. Each item shows a label but stores the encoder's name as
    // its data, and that name is what the rest of the dialog reads.
    auto addCombo = [&](int row, const char* label, int id, int propsId, const std::vector<SVideoEncoderChoice>& choices,
                        QPushButton*& props) {
        auto* title = new QLabel(QString::fromLatin1(label), extra);
        grid->addWidget(title, row, 0);
        auto* combo = new QComboBox(extra);
        title->setBuddy(combo);
        SetDlgCtrlID(combo, id);
        // The first choice is the uncompressed one, under the dialog's own name for it.
        for (size_t i = 0; i < choices.size(); ++i)
            combo->addItem(i == 0 ? LoadResText(kNoCompressionId) : QString::fromStdString(choices[i].label),
                           QString::fromStdString(choices[i].name));
        grid->addWidget(combo, row, 1);
        props = new QPushButton(QStringLiteral("Props..."), extra);
        SetDlgCtrlID(props, propsId);
        grid->addWidget(props, row, 2);
        return combo;
    };
    // Passes the members, not the constructor's parameters, which were moved from in the
    // initializer list.
    m_video = addCombo(0, "&Video Compressor:", IDC_VIDEO_COMPRESSOR, IDC_VIDEO_PROPS, m_videoChoices, m_videoProps);
    m_audio = addCombo(1, "&Audio Compressor:", IDC_AUDIO_COMPRESSOR, IDC_AUDIO_PROPS, m_audioChoices, m_audioProps);
    auto* keyTitle = new QLabel(QStringLiteral("&Keyframe Rate:"), extra);
    grid->addWidget(keyTitle, 2, 0);
    m_keyFrames = new QLineEdit(extra);
    keyTitle->setBuddy(m_keyFrames);
    SetDlgCtrlID(m_keyFrames, IDC_KEYFRAME_RATE);
    // The validator limits what can be typed but still lets the field stay empty, so EditNumber
    // has to handle that case when the settings are read.
    m_keyFrames->setValidator(new QIntValidator(1, 100000, m_keyFrames));
    grid->addWidget(m_keyFrames, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("frames"), extra), 2, 2);
    auto* rateTitle = new QLabel(QStringLiteral("&Data Rate:"), extra);
    grid->addWidget(rateTitle, 3, 0);
    m_dataRate = new QLineEdit(extra);
    rateTitle->setBuddy(m_dataRate);
    SetDlgCtrlID(m_dataRate, IDC_DATA_RATE);
    m_dataRate->setValidator(new QIntValidator(1, 1000000, m_dataRate));
    grid->addWidget(m_dataRate, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("K/Sec"), extra), 3, 2);
    auto* qualityTitle = new QLabel(QStringLiteral("&Quality (0-100):"), extra);
    grid->addWidget(qualityTitle, 4, 0);
    m_quality = new QSlider(Qt::Horizontal, extra);
    qualityTitle->setBuddy(m_quality);
    SetDlgCtrlID(m_quality, IDC_QUALITY);
    // -1: the encoder's own choice.
    m_quality->setRange(-1, 100);
    // A new slider stands at 0, which is inside the range just set, so it has to be moved to -1
    // explicitly.
    m_quality->setValue(-1);
    grid->addWidget(m_quality, 4, 1);
    m_qualityText = new QLabel(extra);
    SetDlgCtrlID(m_qualityText, IDC_QUALITY_TEXT);
    grid->addWidget(m_qualityText, 4, 2);
    m_change = new QCheckBox(QStringLiteral("Change AVI settings"), extra);
    SetDlgCtrlID(m_change, IDC_CHANGE_SETTINGS);
    grid->addWidget(m_change, 5, 1);
    grid->setColumnStretch(1, 1);

    // Connected only now because adding the first item to an empty combo already changes its
    // index; OnVideoChosen would then have run while the edits, the slider and even m_video were
    // still null.
    connect(m_video, &QComboBox::currentIndexChanged, this, [this] { OnVideoChosen(); });
    connect(m_audio, &QComboBox::currentIndexChanged, this, [this] { OnAudioChosen(); });
    connect(m_videoProps, &QPushButton::clicked, this, [this] { EditOptions(true); });
    connect(m_audioProps, &QPushButton::clicked, this, [this] { EditOptions(false); });
    // The label is blank at -1 and otherwise shows the percentage, so 70 reads "70%".
    connect(m_quality, &QSlider::valueChanged, this, [this](int v) {
        m_qualityText->setText(v < 0 ? QString() : QStringLiteral("%1%").arg(v));
    });
    // No signal has reached the handlers for the first items, so they are called once by hand to
    // set the enabled states. They need the controls they touch to exist already.
    OnVideoChosen();
    OnAudioChosen();
}

void CVideoFileSaveDlg::OnVideoChosen()
{
    // The value controls apply to a compressor only.
    const bool compressor = m_video->currentIndex() > 0;
    for (QWidget* w : {static_cast<QWidget*>(m_keyFrames), static_cast<QWidget*>(m_dataRate), static_cast<QWidget*>(m_quality)})
        w->setEnabled(compressor);
    const std::string name = m_video->currentData().toString().toStdString();
    m_videoProps->setEnabled(!DescribeEncoderOptions(name).empty());
    // The options belong to the encoder that was selected before; their names may mean nothing to
    // the new one.
    m_videoOptions.clear();
}

void CVideoFileSaveDlg::OnAudioChosen()
{
    const std::string name = m_audio->currentData().toString().toStdString();
    m_audioProps->setEnabled(!DescribeEncoderOptions(name).empty());
    m_audioOptions.clear();
}

// Edits one side's option map on a modal page. The map is only read while the page is being filled
// and is rewritten after OK, so Cancel keeps the earlier values.
void CVideoFileSaveDlg::EditOptions(bool video)
{
    QComboBox* combo = video ? m_video : m_audio;
    std::map<std::string, std::string>& options = video ? m_videoOptions : m_audioOptions;
    const std::vector<std::string> described = DescribeEncoderOptions(combo->currentData().toString().toStdString());
    // A page of the encoder's own options: name, value (empty: the encoder's default) and its help.
    QDialog page(this);
    page.setWindowTitle(combo->currentText());
    auto* column = new QVBoxLayout(&page);
    auto* table = new QTableWidget(static_cast<int>(described.size()), 2, &page);
    table->setHorizontalHeaderLabels({QStringLiteral("Option"), QStringLiteral("Value")});
    table->horizontalHeader()->setStretchLastSection(true);
    for (size_t i = 0; i < described.size(); ++i) {
        // The name is the part before the first colon, so "preset:speed" gives "preset"; with no
        // colon, find returns npos and the whole string is taken.
        const std::string name = described[i].substr(0, described[i].find(':'));
        auto* item = new QTableWidgetItem(QString::fromStdString(name));
        // The name column is read back as the map's key after OK, so it must not be editable.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setToolTip(QString::fromStdString(described[i]));
        table->setItem(static_cast<int>(i), 0, item);
        // Looked up with find, since operator[] would insert an empty entry for an option that was
        // never set.
        auto it = options.find(name);
        table->setItem(static_cast<int>(i), 1, new QTableWidgetItem(it == options.end() ? QString() : QString::fromStdString(it->second)));
    }
    column->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &page);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &page, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &page, &QDialog::reject);
    page.resize(520, 420);
    if (page.exec() != QDialog::Accepted)
        return;
    // Rebuilt from nothing, so an option whose value was blanked drops out of the map and returns
    // to the encoder's default.
    options.clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString value = table->item(row, 1) ? table->item(row, 1)->text().trimmed() : QString();
        if (!value.isEmpty())
            options[table->item(row, 0)->text().toStdString()] = value.toStdString();
    }
}

SVideoExportSettings CVideoFileSaveDlg::GetSettings() const
{
    SVideoExportSettings s;
    s.videoEncoder = m_video->currentData().toString().toStdString();
    s.audioEncoder = m_audio->currentData().toString().toStdString();
    // For the uncompressed choice the three values keep the defaults of SVideoExportSettings,
    // whatever the disabled controls still show. For a compressor, a key-frame field of "15" with
    // an empty data rate gives 15 and -1.
    if (m_video->currentIndex() > 0) {
        s.keyFrameRate = EditNumber(m_keyFrames);
        s.dataRate = EditNumber(m_dataRate);
        s.quality = m_quality->value();
    }
    s.videoOptions = m_videoOptions;
    s.audioOptions = m_audioOptions;
    return s;
}

bool RunExportVideo(CTunemillDoc& doc, QWidget* parent)
{
    CSeq* song = doc.GetSong();
    const CVideoTrack* track = song ? CVideoPlayer::FindVideoTrack(song->GetAudDocument()) : nullptr;
    const CVideoClip* clip = track ? track->GetActive() : nullptr;
    // Checked before the dialog opens, so the user is not asked for a file when there is no clip
    // to write.
    if (!clip || clip->IsMissing())
        return false;
    // Has to outlive ExecForPath, because GetSettings reads the controls after the dialog has
    // closed.
    CVideoFileSaveDlg dialog(parent, GetVideoExportEncoders(), GetAudioExportEncoders());
    const QString path = dialog.ExecForPath();
    if (path.isEmpty())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t result = ExportVideoClip(*clip, path.toStdString(), dialog.GetSettings());
    // Override cursors stack, so each set needs its restore; no return may come between the two.
    // Restoring here also gives the warning box below a normal pointer.
    QGuiApplication::restoreOverrideCursor();
    if (VideoFailed(result)) {
        WarningMessageText(QStringLiteral("Unable to export the video.\n") + QString::fromStdString(VideoErrorText(result)));
        return false;
    }
    return true;
}
