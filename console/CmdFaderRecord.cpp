/*
 * Turns the segments held by the console's controls into clips in the swapper's scratch song.
 * Prepare must run first: it stores the swapper and duplicates the song's clips and clipless
 * tracks, giving up at the first failure. Apply then walks strip by strip, lets each control
 * commit its segments, and reports every new clip. Committing empties the controls' segment lists,
 * so a second Apply would find nothing to add.
 */
#include "console/CmdFaderRecord.h"

#include "QRVUtil/StringDictDict.h"
#include "QRVUtil/Set.h"
#include "console/ConsoleModel.h"
#include "editing/DuperSwapper.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SongIterator.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <vector>

namespace {
constexpr int kRecordingName = 17198;
} // namespace

const char* CCmdFaderRecord::GetName()
{
    return GetResString(GetResourceModule(), kRecordingName);
}

bool CCmdFaderRecord::Prepare(CSelection* /*selection*/, CDuperSwapper* swapper)
{
    m_swapper = swapper;
    CSeq* song = swapper ? swapper->GetSong() : nullptr;
    if (!song)
        return false;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        CWArray<CStream*>& clips = track->GetStreams();
        // A track without clips has nothing for the inner loop to duplicate, so the track itself
        // is duplicated.
        if (clips.GetCount() == 0 && !swapper->DupTrack(track->GetNumber(), nullptr))
            return false;
        for (int c = 0; c < clips.GetCount(); ++c)
            if (!swapper->DupStreamWithLinked(clips.GetAt(c), nullptr))
                return false;
    }
    return true;
}

void FillInitialVolumePan(CSeq* song)
{
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        if (track->GetVolume() != -1 && track->GetPan() != -1)
            continue;
        int volume = track->GetVolume();
        int pan = track->GetPan();
        // A dictionary holding just this track keeps the iterator from returning other tracks'
        // events.
        CDict<int, CTrack*> one;
        one.SetAt(track->GetNumber(), track);
        CSongIterator it(one);
        it.SeekTime(0);
        // The scan ends as soon as both values are known, and later events cannot replace a value
        // already found.
        for (int i = 0; i < it.GetCount() && (volume == -1 || pan == -1); ++i) {
            const CEvent* e = it.PeekEventAt(i, nullptr);
            if (!e || e->GetType() != CEvent::Control)
                continue;
            int number = e->GetParamNumber();
            if (number == 7 && volume == -1)
                volume = e->GetParamValue();
            else if (number == 10 && pan == -1)
                pan = e->GetParamValue();
        }
        // Only a value still at -1 is written. With volume -1, pan 64 and controller 7 events of
        // 100 then 90, the volume becomes 100 and the pan stays 64.
        if (track->GetVolume() == -1 && volume != -1)
            track->SetVolume(volume);
        if (track->GetPan() == -1 && pan != -1)
            track->SetPan(pan);
    }
}

bool CCmdFaderRecord::Apply(CSelection* /*working*/)
{
    if (!m_swapper || !m_console)
        return false;
    CSeq* scratch = m_swapper->GetScratchSong();
    for (int s = 0; s < m_console->GetStripCount(); ++s) {
        std::vector<CConsoleControl*> controls;
        m_console->GetStripAt(s)->ListRecordableControls(controls);
        for (CConsoleControl* control : controls) {
            CSet<CStream*> made;
            control->CommitSegments(scratch, &made);
            for (int i = 0; i < made.GetCount(); ++i)
                NoteStreamInserted(made.GetAt(i));
        }
    }
    // This comes after the commits so that freshly recorded volume and pan events count too.
    FillInitialVolumePan(scratch);
    return true;
}
