/*
 * Lets the user pick a wave file and hear it before choosing. Selecting or typing a name refreshes
 * the side panel's labels, while the Play button toggles a preview that runs on the caller's
 * IPlayTransport. A 100 ms timer polls that transport, so the button returns to its Play text when
 * the sound ends by itself. m_playing ties these paths together: OnPlay, the timer, closing and
 * destruction end a preview through StopPreview.
 */
#include "app/InsertWaveFileDlg.h"

#include "editing/ImportWaveFile.h"
#include "document/PlayTransport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFilter = 16797, kDefaultExt = 16798, kPlayText = 16799, kStopText = 16841, kCannotPlay = 16601;

} // namespace

CInsertWaveFileDlg::CInsertWaveFileDlg(QWidget* parent, IPlayTransport& transport)
    : CGenFileDialog(true, LoadResText(kDefaultExt), QString(), LoadFilterText(kFilter), parent), m_transport(transport)
{
    setWindowTitle(QStringLiteral("Open"));
    setOption(QFileDialog::ReadOnly, true);
    StartInUserFolder("WavFileFolder");

    QVBoxLayout* column = AddSidePanel(kTemplateId);
    QWidget* panel = SidePanel();
    m_play = new QPushButton(LoadResText(kPlayText), panel);
    SetDlgCtrlID(m_play, IDC_PLAY);
    m_split = new QCheckBox(QStringLiteral("Stereo &Split"), panel);
    SetDlgCtrlID(m_split, IDC_STEREO_SPLIT);
    // Set before the toggled signal is connected, so showing the current flag doesn't write it
    // back.
    m_split->setChecked(GetStereoSplit());
    m_unknown = QStringLiteral("Unknown");
    m_tag = new QLabel(m_unknown, panel);
    SetDlgCtrlID(m_tag, IDC_FORMAT_TAG);
    m_attributes = new QLabel(panel);
    SetDlgCtrlID(m_attributes, IDC_ATTRIBUTES);
    m_length = new QLabel(panel);
    SetDlgCtrlID(m_length, IDC_FILE_LENGTH);
    column->addWidget(m_play, 0, Qt::AlignLeft);
    column->addWidget(m_split);
    FinishSidePanel({{"Format Tag:", m_tag}, {"Attributes:", m_attributes}, {"File Length:", m_length}});

    // The flag is stored at each click, so Cancel does not bring the old value back.
    connect(m_split, &QCheckBox::toggled, this, [](bool on) { SetStereoSplit(on); });
    connect(m_play, &QPushButton::clicked, this, [this] { OnPlay(); });
    m_watch = new QTimer(this);
    m_watch->setInterval(100);
    connect(m_watch, &QTimer::timeout, this, [this] { OnWatch(); });
    // A file picked in the list or typed in the name field.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowDetails(path); });
    if (QLineEdit* name = NameEdit())
        connect(name, &QLineEdit::textChanged, this, [this] { ShowDetails(CurrentPath()); });
    connect(this, &QFileDialog::filterSelected, this, [this](const QString&) { ShowDetails(QString()); });
}

CInsertWaveFileDlg::~CInsertWaveFileDlg()
{
    StopPreview();
}

void CInsertWaveFileDlg::ShowDetails(const QString& path)
{
    // Details left at their defaults give the empty state: the tag reads Unknown and the other two
    // labels go blank. A folder or a half-typed name ends up here too.
    SWaveFileDetails details;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        details = DescribeWaveFile(path.toStdString());
    m_tag->setText(details.tag.empty() ? m_unknown : QString::fromStdString(details.tag));
    m_attributes->setText(QString::fromStdString(details.format));
    m_length->setText(QString::fromStdString(details.length));
}

void CInsertWaveFileDlg::OnPlay()
{
    const QString path = CurrentPath();
    if (QWidget* list = findChild<QWidget*>(QStringLiteral("listView")))
        list->setFocus();
    if (m_playing) {
        StopPreview();
        return;
    }
    // Set before the attempt, because StopPreview resets the button only while m_playing is true.
    // A missing file or a refused preview then takes the same way back as a normal stop, and the
    // button is restored before the warning box opens.
    m_playing = true;
    m_play->setText(LoadResText(kStopText));
    if (path.isEmpty() || !QFileInfo(path).isFile() || !m_transport.PlayWavePreview(path.toStdString())) {
        StopPreview();
        WarningMessageText(LoadResText(kCannotPlay));
        return;
    }
    m_watch->start();
}

void CInsertWaveFileDlg::OnWatch()
{
    // The file played out.
    if (m_playing && !m_transport.IsWavePreviewPlaying())
        StopPreview();
}

void CInsertWaveFileDlg::StopPreview()
{
    // A second call does nothing more: done() ends the preview, and the destructor's later call
    // finds m_playing false and returns.
    m_watch->stop();
    if (!m_playing)
        return;
    m_transport.StopWavePreview();
    m_playing = false;
    m_play->setText(LoadResText(kPlayText));
}

void CInsertWaveFileDlg::done(int result)
{
    // OK or Cancel while the preview plays stops it first.
    StopPreview();
    CGenFileDialog::done(result);
}

QString RunInsertWaveFileDialog(QWidget* parent, IPlayTransport& transport)
{
    CInsertWaveFileDlg dialog(parent, transport);
    return dialog.ExecForPath();
}
