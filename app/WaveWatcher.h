// A wave file of an audio event handed to an outside editor: while the editor runs, each poll
// (the program became active again) asks whether to reload the event from the changed file, as
// one undo step. The watcher follows its event's index through the clip's inserts, deletes and
// swaps; it ends when the event or the clip is gone, or at the first poll after the editor ended,
// and deletes the file then.
#pragma once

#include "app/Watcher.h"
#include "song/Stream.h"

#include <QString>

#include <cstdint>
#include <ctime>

class CWaveWatcher : public CWatcher, public IStreamAdviseSink, public IStreamEventsAdviseSink {
public:
    CWaveWatcher(const QString& path, CStream* clip, int index);
    ~CWaveWatcher() override;
    CWaveWatcher(const CWaveWatcher&) = delete;
    CWaveWatcher& operator=(const CWaveWatcher&) = delete;

    // The editor's process; without one the watch goes on until the event is gone.
    void SetProcess(int64_t pid);
    bool Poll() override;

    // True while the editor runs (or when there is no process to ask).
    bool IsEditorRunning() const;
    const QString& GetPath() const { return m_path; }
    CStream* GetClip() const { return m_clip; }
    int GetIndex() const { return m_index; }

    void OnStreamDeleted(CStream* clip) override;
    void OnEventsInserted(CStream* clip, int first, int count) override;
    void OnEventsDeleted(CStream* clip, int first, int count) override;
    void OnEventsSwapped(CStream* clip, int a, int b) override;

private:
    // Replaces the event by a copy holding the file's audio, as one undo step.
    void Reload();

    QString m_path;
    CStream* m_clip;
    int m_index;
    int64_t m_pid = 0;
    uint64_t m_pidStart = 0;  // the process's start time: a later process under the same id is not the editor
    timespec m_written{};
};

// When process pid runs (not ended, not a zombie): its start time in clock ticks since boot; else 0.
uint64_t GetProcessStartTime(int64_t pid);
