/*
 * Hands the selected audio events to an outside editor, with a new file and a new process for
 * each. RunWaveEditorTool makes sure of the folder and walks the selection; at each event
 * EditAudioEventOutside creates the file, exports into it, starts the program and registers a
 * watcher. Its return value steers the walk, so the first failure ends it, while editors already
 * started keep their watchers.
 */
#include "app/OutsideWaveEdit.h"

#include "app/GenericTool.h"
#include "app/ToolFileFolder.h"
#include "app/WaveWatcher.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "editing/SelectionCallbacks.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "QRVUtil/StringDictDict.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kLastToolFileNumber = 65534;

void WarnWaveEdit(int stringId)
{
    WarningMessageText(QString::fromUtf8(GetResString(GetResourceModule(), stringId)));
}

// Answers whether there is an audio event by stopping the walk at the first one; clips that count
// no audio events are skipped whole.
class CAudioEventFinder : public IForEachEvent {
public:
    int OnEvent(CSelection*, CStream* clip, int index) override
    {
        if (clip->GetAudioEventCount() == 0)
            return walkSkipClip;
        CEvent event;
        if (clip->GetEvent(event, index) && event.GetType() == CEvent::Audio) {
            found = true;
            return walkStop;
        }
        return walkNext;
    }
    bool found = false;
};

class CWaveEditorWalk : public IForEachEvent {
public:
    CWaveEditorWalk(const CGenericTool& tool, int64_t from, int64_t thru) : m_tool(tool), m_from(from), m_thru(thru) {}
    int OnEvent(CSelection*, CStream* clip, int index) override
    {
        return EditAudioEventOutside(m_tool, clip, index, m_from, m_thru);
    }

private:
    // Held by reference, so the tool must outlive the walk.
    const CGenericTool& m_tool;
    int64_t m_from, m_thru;
};

}  // namespace

QString ToolFileStem(const std::string& description)
{
    static const QString kept = QStringLiteral(" @!#$%&()-^_`{}~");
    QString stem = QString::fromStdString(description);
    // "Drums: take 1/2" becomes "Drums_ take 1_2". Replacing the slash matters most, as it would
    // otherwise split the name into a folder and a file.
    for (QChar& c : stem)
        if (!c.isLetterOrNumber() && !kept.contains(c))
            c = QLatin1Char('_');
    return stem;
}

QString CreateToolFile(const std::string& description, bool shortNames)
{
    const QString folder = GetToolFileFolder();
    if (folder.isEmpty())
        return {};
    QString stem = ToolFileStem(description);
    if (stem.isEmpty())
        stem = QStringLiteral("Audio Event");
    // The resource is a printf format and must take the folder, the number and the stem in this
    // order, as string, int and string.
    const QByteArray longForm = GetResString(GetResourceModule(), 16938);
    for (int n = 1; n <= kLastToolFileNumber; ++n) {
        // Short names count in hexadecimal: 26 gives TOOL001A.wav, and the last number, 65534,
        // gives FFFE and still fits the four digits.
        const QString path = shortNames ? QString::asprintf("%s/TOOL%04X.wav", folder.toUtf8().constData(), n)
                                        : QString::asprintf(longForm.constData(), folder.toUtf8().constData(), n,
                                                            stem.toUtf8().constData());
        QFile file(path);
        // NewOnly tests for the name and creates the file in one step, so two programs cannot both
        // get it. The link test below is needed because exists() follows links and answers false
        // for one whose target is gone, although the name is taken.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // Taken: try the next number; any other failure is the folder's and ends the search.
        if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
            return {};
    }
    return {};
}

int EditAudioEventOutside(const CGenericTool& tool, CStream* clip, int index, int64_t from, int64_t thru)
{
    int64_t first = 0, end = 0;
    const CEvent* event = clip ? clip->GetEventSamples(index, &first, &end) : nullptr;
    const CAudEvent* audio = event && event->GetType() == CEvent::Audio ? event->GetAudEvent() : nullptr;
    if (!audio)
        return walkNext;
    const CSeq* song = clip->GetSeq();
    // The file takes the song's sample rate when there is an audio document, else the event's own.
    const int rate = song && song->GetAudDocument() ? song->GetAudDocument()->GetSampleRate() : audio->GetSampleRate();
    const QString path = CreateToolFile(audio->GetDescription(), tool.shortNames);
    if (path.isEmpty() || !audio->ExportRiffWave(rate, QFile::encodeName(path).constData())) {
        // A failed export may leave an empty or partial file, which is removed; with no path there
        // is nothing to remove.
        if (!path.isEmpty())
            QFile::remove(path);
        WarnWaveEdit(16939);
        return walkStop;
    }
    // Until AddWatcher is reached this function owns the watcher, hence the delete when the editor
    // does not start.
    auto* watcher = new CWaveWatcher(path, clip, index);
    // The file is one argument whatever it holds: no shell reads it.
    QStringList args{path};
    // The region is given as an offset from the event's start and a length that counts both ends.
    // With first = 400, from = 1000 and thru = 1499 the argument is /REGION:600,500.
    if (tool.region)
        args << QStringLiteral("/REGION:%1,%2").arg(from - first).arg(thru - from + 1);
    qint64 pid = 0;
    if (!QProcess::startDetached(tool.exePath, args, tool.WorkingDirectory(), &pid)) {
        delete watcher;
        WarnWaveEdit(16940);
        return walkStop;
    }
    watcher->SetProcess(pid);
    AddWatcher(watcher);
    return walkNext;
}

bool SelectionHoldsAudioEvent(CTunemillDoc& doc)
{
    CTrkEvtSelection* selection = doc.GetSelection();
    if (!selection)
        return false;
    CAudioEventFinder finder;
    selection->ForEachEvent(&finder, false);
    return finder.found;
}

void RunWaveEditorTool(const CGenericTool& tool, CTunemillDoc& doc)
{
    CTrkEvtSelection* selection = doc.GetSelection();
    if (!selection)
        return;
    // CreateToolFile depends on this folder. Checking before the walk gives one warning and leaves
    // every event untouched.
    if (!EnsureToolFileFolder()) {
        WarnWaveEdit(16939);
        return;
    }
    CWaveEditorWalk walk(tool, selection->GetSampleFrom(), selection->GetSampleThru());
    selection->ForEachEvent(&walk, false);
}
