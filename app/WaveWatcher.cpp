#include "app/WaveWatcher.h"

#include "audio/AudEvent.h"
#include "editing/EditTransport.h"
#include "editing/ModifyEvent.h"
#include "editing/SongDocument.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"
#include "ui/YesNoAllDlg.h"

#include <QFile>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Update hint: an audio event's audio changed.
constexpr int kHintAudioChanged = 13;

bool WriteTime(const QString& path, timespec& out)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    out = st.st_mtim;
    return true;
}

}  // namespace

uint64_t GetProcessStartTime(int64_t pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks and parentheses: the fields start after the last ")".
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 1));
    std::string field, state;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X")
        return 0;
    // Field 22 of the line is the start time; state was field 3.
    for (int n = 4; n <= 22 && fields >> field; ++n) {
    }
    uint64_t start = 0;
    std::sscanf(field.c_str(), "%llu", reinterpret_cast<unsigned long long*>(&start));
    return start ? start : 1;
}

CWaveWatcher::CWaveWatcher(const QString& path, CStream* clip, int index) : m_path(path), m_clip(clip), m_index(index)
{
    if (m_clip) {
        m_clip->Advise(this);
        m_clip->AdviseEvents(this);
    }
    WriteTime(m_path, m_written);
}

CWaveWatcher::~CWaveWatcher()
{
    if (m_clip) {
        m_clip->UnadviseEvents(this);
        m_clip->Unadvise(this);
    }
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

void CWaveWatcher::SetProcess(int64_t pid)
{
    m_pid = pid;
    m_pidStart = GetProcessStartTime(pid);
}

bool CWaveWatcher::IsEditorRunning() const
{
    // Without a process to ask the watch goes on, as when the system cannot tell.
    if (m_pid <= 0)
        return true;
    const uint64_t start = GetProcessStartTime(m_pid);
    return start != 0 && start == m_pidStart;
}

bool CWaveWatcher::Poll()
{
    timespec written{};
    if (m_index < 0 || !m_clip || !WriteTime(m_path, written))
        return false;
    if (written.tv_sec != m_written.tv_sec || written.tv_nsec != m_written.tv_nsec) {
        m_written = written;
        SWatchPass& pass = GetWatchPass();
        bool reload = pass.yesToAll;
        if (!pass.yesToAll && !pass.noToAll) {
            CEvent event;
            const CAudEvent* audio = m_clip->GetEvent(event, m_index) ? event.GetAudEvent() : nullptr;
            const QString name = audio ? QString::fromStdString(audio->GetDescription()) : QString();
            const int answer = AskYesNoAll(LoadUiString(16937).replace(QLatin1String("%s"), name),
                                           LoadUiString(16936).replace(QLatin1String("%s"), name));
            pass.yesToAll = answer == IDC_YES_ALL;
            pass.noToAll = answer == IDC_NO_ALL;
            reload = answer == IDYES || answer == IDC_YES_ALL;
        }
        // The question's loop may have let the event go.
        if (reload && m_clip && m_index >= 0)
            Reload();
    }
    return IsEditorRunning();
}

void CWaveWatcher::Reload()
{
    CEvent copy;
    if (!m_clip->GetEvent(copy, m_index) || copy.GetType() != CEvent::Audio)
        return;
    CAudEvent* audio = copy.GetAudEvent();
    CSeq* song = m_clip->GetSeq();
    if (!audio || !song)
        return;
    audio->DeleteAll();
    // A failed import leaves the clip as it was; the watch goes on.
    if (!audio->ImportRiffWave(song->GetAudDocument(), QFile::encodeName(m_path).constData()))
        return;
    // The replacement is not a move of the event: the index stays.
    m_clip->UnadviseEvents(this);
    {
        CEditPauseGuard pause(song);
        int placed = m_index;
        ModifyEventUndoable(m_clip, m_index, m_clip, copy, nullptr, false, &placed, nullptr);
    }
    m_clip->AdviseEvents(this);
    if (ISongDocument* doc = ISongDocument::FromSong(song))
        doc->NotifyViews(nullptr, kHintAudioChanged, -1);
}

void CWaveWatcher::OnStreamDeleted(CStream* clip)
{
    if (clip != m_clip)
        return;
    m_clip = nullptr;
    m_index = -1;
}

void CWaveWatcher::OnEventsInserted(CStream* clip, int first, int count)
{
    if (clip == m_clip && m_index >= first)
        m_index += count;
}

void CWaveWatcher::OnEventsDeleted(CStream* clip, int first, int count)
{
    if (clip != m_clip || m_index < 0)
        return;
    // Any index among the deleted ones is gone (not only the first): the file must never go into
    // whichever event moves into its place.
    if (m_index >= first && m_index < first + count)
        m_index = -1;
    else if (m_index >= first + count)
        m_index -= count;
}

void CWaveWatcher::OnEventsSwapped(CStream* clip, int a, int b)
{
    if (clip != m_clip)
        return;
    if (m_index == a)
        m_index = b;
    else if (m_index == b)
        m_index = a;
}
