// Wave file import: a wave file becomes an audio event at a time on a track, or a stereo file two
// mono events on that track and the next, recorded as one undo step "Insert Event". The open
// dialog and the drop on the clips pane hand their file here; messages are the caller's to show.
#pragma once

#include <cstdint>
#include <string>

class CAudEvent;
class CSeq;
class ISongDocument;

enum EWaveImport {
    waveImported,
    waveNothing,       // nothing to insert (an empty file, a track that cannot be made)
    waveCancelled,     // the engine's status 4: no message
    waveImportFailed,  // string 16885 "Unable to import wave file.  The audio disk may be full."
    waveOutOfMemory,   // string 17146 "Out of memory."
};

// The program-wide Stereo Split flag (on at start), shown by the open dialog's check box.
bool GetStereoSplit();
void SetStereoSplit(bool split);

// Fills the two engine events from the file (the right one only with Stereo Split on) and names
// them after the file: "Take" for a mono file, "Take1" and "Take2" for a split stereo one.
EWaveImport ReadWaveFileForImport(CSeq* song, CAudEvent* left, CAudEvent* right, const std::string& path);

// Imports at the time on track number (and number + 1 for the right channel). firstAudioPort is
// the port of the first audio output, which tracks made here are set to; they are named as their
// events are. With the transport
// stopped, a song on its internal clock moves to the audio clock.
EWaveImport ImportWaveFile(ISongDocument* doc, int number, int32_t time, const std::string& path, int firstAudioPort,
                           bool transportRunning);

// The open dialog's side panel: the format tag's name ("PCM", "IEEE Float", ...; empty when the
// file names none we know), "%ld Hz, %d Bits, %s" and the length line, frames and seconds with
// two decimals ("44100 Samples (1.00 Seconds)"); empty texts when the file is no wave.
struct SWaveFileDetails {
    std::string tag;
    std::string format;
    std::string length;
};
SWaveFileDetails DescribeWaveFile(const std::string& path);
