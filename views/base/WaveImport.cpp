/*
 * Both functions hand the file to the editing code under a wait cursor, restore the cursor before
 * a warning box opens, and return true for waveImported alone. The document version also tells the
 * views what changed; the event version fills audio events and leaves the views alone.
 */
#include "views/base/WaveImport.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/ImportWaveFile.h"
#include "platform/ui/MessageBox.h"
#include "views/base/ViewHost.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

constexpr int kImportFailed = 16885, kOutOfMemory = 17146;

} // namespace

bool ImportWaveIntoDocument(CTunemillDoc& doc, int track, int32_t time, const std::string& path)
{
    const IPlayTransport& transport = doc.Transport();
    const bool running = transport.IsRunning() || transport.IsRecording();
    CTrack* before = doc.GetSong()->GetTrack(track);
    // Remembered before the import, since a failed one can still leave a track or clip behind; the
    // track may not exist yet.
    const bool hadClip = before && !before->GetStreams().IsEmpty();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const EWaveImport result = ImportWaveFile(&doc, track, time, path, transport.AudioChannelToPort(0), running);
    QGuiApplication::restoreOverrideCursor();
    switch (result) {
    case waveImported:
        // Redraws the tracks and marks the song changed (the clock may have moved to audio too).
        doc.NotifyViews(nullptr, hintTrackReplaced, -1);
        doc.NotifyViews(nullptr, hintTracksChanged, -1);
        return true;
    case waveImportFailed:
        WarningMessageText(QString::fromUtf8(GetResString(GetResourceModule(), kImportFailed)));
        break;
    case waveOutOfMemory:
        WarningMessageText(QString::fromUtf8(GetResString(GetResourceModule(), kOutOfMemory)));
        break;
    default:
        break;
    }
    // A track made for the file stays when the import fails after all.
    CTrack* after = doc.GetSong()->GetTrack(track);
    // When clips stand where there were none before, the views are told even after a failure; a
    // track that already had clips gets no notice here.
    if (!hadClip && after && !after->GetStreams().IsEmpty())
        doc.NotifyViews(nullptr, hintTrackReplaced, track);
    return false;
}

bool ImportWaveIntoEvents(CSeq* song, CEvent& event, CEvent* second, const std::string& path, QWidget* parent)
{
    // The first event must already hold audio data; a second event without it counts as no right
    // half.
    CAudEvent* left = event.GetAudEvent();
    CAudEvent* right = second ? second->GetAudEvent() : nullptr;
    if (!song || !left)
        return false;
    std::string file = path;
    if (file.empty()) {
        IViewHost* host = IViewHost::GetInstalled();
        // Cancel and a missing host both give an empty path, which ends the call without a
        // warning.
        file = host ? host->AskWaveFile(parent ? parent : host->GetMainWindow()) : std::string();
        if (file.empty())
            return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const EWaveImport result = ReadWaveFileForImport(song, left, right, file);
    QGuiApplication::restoreOverrideCursor();
    if (result == waveImportFailed)
        WarningMessageText(QString::fromUtf8(GetResString(GetResourceModule(), kImportFailed)));
    return result == waveImported;
}
