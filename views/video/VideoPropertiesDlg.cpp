/*
 * Shows a video's start time and trims for editing beside the facts of its clip, and carries the
 * edit through to the document. The constructor turns the times into text, ReadTimes parses the
 * text back, and CVideoView::EditVideoProperties runs the dialog in a loop until the values are
 * applied, are unchanged, fail or are cancelled. Each round builds a new dialog; the typed texts
 * and the page shown are carried over outside it. Run goes through a replaceable hook, so the loop
 * can be driven without a modal window.
 */
#include "views/video/VideoPropertiesDlg.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/MessageBox.h"
#include "props/PropFrames.h"
#include "props/PropTime.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "ui/UiStrings.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoTimes.h"
#include "views/video/VideoPicture.h"
#include "views/video/VideoView.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>

namespace {

enum { kStrProperties = 17352, kStrBadTrims = 17357 };

// A function-local static is built on first use, so the hook can be set before any dialog exists
// and without depending on the order of static initialisation.
std::function<int(CVideoPropertiesDlg&)>& VideoPropertiesRunHook()
{
    static std::function<int(CVideoPropertiesDlg&)> hook;
    return hook;
}

QString PropText(const CProperty& prop, CSeq* song)
{
    std::string out;
    prop.Format(out, song);
    return QString::fromStdString(out);
}

QLabel* InfoValue(QFormLayout* form, const char* label, const QString& text, QWidget* parent)
{
    auto* value = new QLabel(text, parent);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString::fromLatin1(label), value);
    return value;
}

}  // namespace

CVideoPropertiesDlg::CVideoPropertiesDlg(CSeq* song, const SVideoTimes& times, int page, QWidget* parent)
    : QDialog(parent), m_song(song), m_length(times.length)
{
    setWindowTitle(LoadUiString(kStrProperties));
    auto* column = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    column->addWidget(m_tabs);

    const CVideoTrack* track = CVideoPlayer::FindVideoTrack(song->GetAudDocument());
    const CVideoClip* clip = track ? track->GetActive() : nullptr;

    auto* settings = new QWidget(m_tabs);
    auto* form = new QFormLayout(settings);
    // The texts are formatted with the same property types and ranges that ReadTimes parses with,
    // so an untouched field reads back through the same format.
    m_start = new QLineEdit(PropText(CPropTime(times.start, 0, INT32_MAX), song), settings);
    m_trimIn = new QLineEdit(PropText(CPropFrames(times.trimIn, 0, times.length), song), settings);
    m_trimOut = new QLineEdit(PropText(CPropFrames(times.trimOut, 0, times.length), song), settings);
    form->addRow(QStringLiteral("&Start Time:"), m_start);
    form->addRow(QStringLiteral("&Trim-in Time:"), m_trimIn);
    form->addRow(QStringLiteral("T&rim-out Time:"), m_trimOut);
    // Times can be edited only with an active clip that reports exactly 1; otherwise the three
    // fields still show their values but are disabled.
    const bool editable = clip && clip->CanEditTimes() == 1;
    for (QLineEdit* edit : {m_start, m_trimIn, m_trimOut})
        edit->setEnabled(editable);
    auto* decoder = new QPushButton(QStringLiteral("Decoder..."), settings);
    decoder->setEnabled(clip && !clip->IsMissing());
    form->addRow(QString(), decoder);
    m_tabs->addTab(settings, QStringLiteral("Video Settings"));

    auto* info = new QWidget(m_tabs);
    auto* rows = new QFormLayout(info);
    // Without a clip the page stays empty, but it is still added below, so that the Info page
    // keeps index 1 for GetPage and the page argument.
    if (clip) {
        const VideoFacts& f = clip->GetFacts();
        const CTempoMap* map = song->GetTempoMap();
        const int64_t d = track->GetDuration();
        // The duration is a reference time, so it goes through ticks before it can be shown as
        // SMPTE; without a tempo map the value is blank.
        InfoValue(rows, "Duration:", QString::fromStdString(map ? map->FormatSmpte(map->RefTimeToTicks(d)) : std::string()), info);
        InfoValue(rows, "Frames:", QString::number(track->GetFrameCount()), info);
        InfoValue(rows, "Current Frame:", QString::number(CVideoPlayer::GetVideoFrame(song->GetAudDocument())), info);
        char fps[32];
        // Frames over duration; a clip of no duration shows 0.
        std::snprintf(fps, sizeof fps, "%.3f", f.FrameRate());
        InfoValue(rows, "Frames per Second:", QString::fromLatin1(fps), info);
        InfoValue(rows, "Native Size:", QStringLiteral("%1x%2").arg(f.width).arg(f.height), info);
        QSize window;
        if (auto* view = dynamic_cast<CVideoView*>(parent); view && view->GetPicture())
            window = view->GetPicture()->size();
        InfoValue(rows, "Window Size:", QStringLiteral("%1x%2").arg(window.width()).arg(window.height()), info);
        InfoValue(rows, "File:", QString::fromStdString(clip->GetPath()), info);
        const SVideoAudioTexts audio = DescribeVideoAudio(f, "Unknown");
        InfoValue(rows, "Format Tag:", QString::fromStdString(audio.tag), info);
        InfoValue(rows, "Attributes:", QString::fromStdString(audio.format), info);
        InfoValue(rows, "Length:", QString::fromStdString(DescribeVideoFrames(f.frameCount, f.duration)), info);
        auto* more = new QPushButton(QStringLiteral("More..."), info);
        rows->addRow(QString(), more);
        const QString parameters = StreamParameters(*clip);
        // Both buttons show the same text, built once here and captured by value, so the handlers
        // do not need the clip after the constructor.
        for (QPushButton* button : {decoder, more})
            connect(button, &QPushButton::clicked, this, [this, parameters] {
                MessageBoxText(this, parameters, windowTitle(), MB_OK | MB_ICONINFORMATION);
            });
    }
    m_tabs->addTab(info, QStringLiteral("Info"));
    // Any page number but 1 opens the settings.
    m_tabs->setCurrentIndex(page == 1 ? 1 : 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CVideoPropertiesDlg::StreamParameters(const CVideoClip& clip)
{
    const VideoFacts& f = clip.GetFacts();
    QString text = QStringLiteral("Video: %1, %2x%3, %4/%5 frames per second, %6 frames")
                       .arg(QString::fromStdString(f.videoCodec))
                       .arg(f.width)
                       .arg(f.height)
                       .arg(f.fpsNum)
                       .arg(f.fpsDen)
                       .arg(f.frameCount);
    if (f.hasAudio)
        text += QStringLiteral("\nAudio: %1, %2 Hz, %3 channels")
                    .arg(QString::fromStdString(f.audioCodec))
                    .arg(f.audioRate)
                    .arg(f.audioChannels);
    // Whole kilobits, rounded down: 1,999,999 is shown as 1999. A rate of 0 leaves the line out.
    if (f.bitRate > 0)
        text += QStringLiteral("\nBit rate: %1 kbit/s").arg(f.bitRate / 1000);
    text += QStringLiteral("\nStreams: %1").arg(f.streamCount);
    return text;
}

// Parses the three fields in order into local properties and fills times only when all of them
// read, so a failure leaves the caller's values alone. The first field that does not parse is
// returned through wrong, which may be null.
bool CVideoPropertiesDlg::ReadTimes(SVideoTimes& times, QWidget** wrong) const
{
    CPropTime start(0, 0, INT32_MAX);
    CPropFrames in(0, 0, m_length), out(0, 0, m_length);
    const std::pair<QLineEdit*, CProperty*> fields[] = {{m_start, &start}, {m_trimIn, &in}, {m_trimOut, &out}};
    for (const auto& [edit, prop] : fields) {
        if (!prop->Parse(edit->text().toUtf8().constData(), m_song)) {
            if (wrong)
                *wrong = edit;
            return false;
        }
    }
    times.start = start.m_value;
    times.trimIn = in.m_value;
    times.trimOut = out.m_value;
    // The length is not editable; the one given to the constructor goes back with the typed
    // values.
    times.length = m_length;
    return true;
}

int CVideoPropertiesDlg::GetPage() const { return m_tabs->currentIndex(); }

void CVideoPropertiesDlg::SetRunHook(std::function<int(CVideoPropertiesDlg&)> hook)
{
    VideoPropertiesRunHook() = std::move(hook);
}

int CVideoPropertiesDlg::Run()
{
    return VideoPropertiesRunHook() ? VideoPropertiesRunHook()(*this) : exec();
}

// Returns true only when the document was changed; a cancel, unchanged times and a failed apply
// all return false.
bool CVideoView::EditVideoProperties()
{
    CSeq* song = GetSong();
    CTunemillDoc* doc = GetDocument();
    SVideoTimes times;
    if (!song || !doc || !GetVideoTimes(song, times))
        return false;
    QStringList texts;
    for (;;) {
        CVideoPropertiesDlg dlg(song, times, m_lastPage, this);
        // Refused values come back as they were typed.
        if (texts.size() == 3) {
            dlg.StartEdit()->setText(texts[0]);
            dlg.TrimInEdit()->setText(texts[1]);
            dlg.TrimOutEdit()->setText(texts[2]);
        }
        const int answer = dlg.Run();
        // Read before the answer is checked, so a cancelled dialog also sets the page that opens
        // next time.
        m_lastPage = dlg.GetPage();
        if (answer != QDialog::Accepted)
            return false;
        texts = {dlg.StartEdit()->text(), dlg.TrimInEdit()->text(), dlg.TrimOutEdit()->text()};
        QWidget* wrong = nullptr;
        // A copy, so that times keeps the clip's original values for the next round's dialog.
        SVideoTimes entered = times;
        if (!dlg.ReadTimes(entered, &wrong)) {
            WarningMessageText(LoadUiString(kStrBadTrims));
            continue;
        }
        switch (ApplyVideoTimes(doc, entered)) {
        case videoTimesUnchanged:
            return false;
        case videoTimesBadTrims:
            // The sheet opens again with the values entered.
            WarningMessageText(LoadUiString(kStrBadTrims));
            continue;
        case videoTimesFailed:
            return false;
        case videoTimesChanged:
            // The picture is attached again because the edit may have changed what the view shows,
            // and is then sought to Now, since another frame may belong there.
            AttachVideoWindow();
            ShowNow();
            return true;
        }
    }
}
