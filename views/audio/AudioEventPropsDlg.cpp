/*
 * Builds the dialog's controls in code, binds them to property values taken from an audio event,
 * and keeps the start time and start sample in step while the user types. OnTimeEdited and
 * OnSampleEdited each parse their own field, convert through the song and rewrite the other one.
 * They share the last agreed pair of time and sample, and a flag that stays off until the dialog
 * has been initialised.
 */
#include "views/audio/AudioEventPropsDlg.h"

#include "audio/AudEvent.h"
#include "platform/ui/Wnd.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <climits>

namespace {

QLineEdit* EditOf(QWidget* dlg, int id)
{
    return dynamic_cast<QLineEdit*>(GetDlgItem(dlg, id));
}

// Sample positions have 64 bits but the properties hold 32, so larger values stop at the limit
// instead of wrapping round.
int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

CAudioEventPropsDlg::CAudioEventPropsDlg(CSeq* song, const CEvent& event, int64_t startSample, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_song(song), m_time(event.GetTime(), 0, INT32_MAX),
      m_sample(ClampToInt(startSample), 0, INT32_MAX), m_velocity(event.GetAudioVelocity(), 0, 127),
      m_name(event.GetAudEvent() ? event.GetAudEvent()->GetDescription() : std::string(), UINT_MAX),
      m_anchor(0, 0, 0)
{
    // The duration is the anchor's upper limit and must be read first. An event without audio data
    // keeps duration 0 and an anchor fixed at 0.
    if (const CAudEvent* audio = event.GetAudEvent()) {
        m_duration = audio->GetDuration();
        m_anchor = CPropInt(ClampToInt(audio->GetAnchorPoint()), 0, ClampToInt(m_duration));
    }
    // The starting pair against which the first edit is compared.
    m_currentTime = m_time.m_value;
    m_currentSample = m_sample.m_value;

    setWindowTitle(QStringLiteral("Audio Event Properties"));
    struct Field {
        int id;
        const char* label;
        int y;
    } const fields[] = {{kTimeId, "&Time:", 10},         {kSampleId, "&Sample:", 40}, {kVelocityId, "&Velocity:", 70},
                        {kNameId, "&Name:", 100},        {kAnchorId, "Anchor sample:", 130}};
    // The edit is created before its label because the label needs it as buddy: the letter after &
    // then moves the focus to that field.
    for (const Field& f : fields) {
        QLineEdit* edit = AddEdit(f.id, CRect(110, f.y, 280, f.y + 22));
        AddStatic(-1, QString::fromUtf8(f.label), CRect(10, f.y + 2, 104, f.y + 20))->setBuddy(edit);
    }
    AddStatic(-1, QStringLiteral("Duration:"), CRect(10, 162, 104, 180));
    AddStatic(kDurationId, QString(), CRect(110, 162, 280, 180));
    AddButton(IDOK, QStringLiteral("OK"), CRect(300, 8, 380, 32), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(300, 38, 380, 62));
    SetClientSize(390, 190);
    BindProperty(kTimeId, &m_time);
    BindProperty(kSampleId, &m_sample);
    BindProperty(kVelocityId, &m_velocity);
    BindProperty(kNameId, &m_name);
    BindProperty(kAnchorId, &m_anchor);
    // Only the user's typing is mirrored: the dialog's own writes send no textEdited.
    if (QLineEdit* time = EditOf(this, kTimeId))
        QObject::connect(time, &QLineEdit::textEdited, this, [this] { OnTimeEdited(); });
    if (QLineEdit* sample = EditOf(this, kSampleId))
        QObject::connect(sample, &QLineEdit::textEdited, this, [this] { OnSampleEdited(); });
}

bool CAudioEventPropsDlg::OnInitDialog()
{
    const bool done = CGenDialog::OnInitDialog();
    if (auto* duration = dynamic_cast<QLabel*>(GetDlgItem(this, kDurationId)))
        duration->setText(QStringLiteral("%1 %2").arg(m_duration).arg(LoadUiString(kStrSamples)));
    if (QWidget* anchor = GetDlgItem(this, kAnchorId))
        anchor->setEnabled(false);
    // Switched on last, so that nothing during initialisation can make one field rewrite the
    // other.
    m_mirror = true;
    return done;
}

void CAudioEventPropsDlg::OnTimeEdited()
{
    QLineEdit* time = EditOf(this, kTimeId);
    QLineEdit* sample = EditOf(this, kSampleId);
    if (!m_mirror || !time || !sample || !m_song)
        return;
    CPropTime parsed(m_currentTime, INT32_MIN, INT32_MAX);
    // Half-typed text that does not parse leaves the sample alone. So does text meaning the same
    // time, which keeps an exact sample that need not fall on a tick.
    if (!parsed.Parse(time->text().toUtf8().constData(), m_song) || parsed.m_value == m_currentTime)
        return;
    const int32_t s = ClampToInt(m_song->TicksToSamples(parsed.m_value));
    m_mirror = false;
    sample->setText(QString::number(s));
    m_mirror = true;
    // Both values are stored, so the other handler compares its next edit with what its field now
    // shows.
    m_currentTime = parsed.m_value;
    m_currentSample = s;
}

void CAudioEventPropsDlg::OnSampleEdited()
{
    QLineEdit* time = EditOf(this, kTimeId);
    QLineEdit* sample = EditOf(this, kSampleId);
    if (!m_mirror || !time || !sample || !m_song)
        return;
    CPropInt parsed(m_currentSample, INT32_MIN, INT32_MAX);
    if (!parsed.Parse(sample->text().toUtf8().constData(), m_song) || parsed.m_value == m_currentSample)
        return;
    // A negative sample converts as sample 0, so typing -5 shows the time of the song's first
    // sample while the sample field keeps the typed text.
    const int32_t t = m_song->SamplesToTicks(std::max<int64_t>(parsed.m_value, 0));
    std::string text;
    CPropTime(t, 0, INT32_MAX).Format(text, m_song);
    // Mirroring is off during the write, so a handler entered from it would return at once.
    m_mirror = false;
    time->setText(QString::fromStdString(text));
    m_mirror = true;
    m_currentSample = parsed.m_value;
    m_currentTime = t;
}
