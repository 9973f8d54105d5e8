// File > Export Audio: the song's audio as the engine mixes it for its outputs (all of them
// summed), rendered offline from the song's start to the end of its audio and written as one
// stereo wave file at the song's rate and bit depth; a RealMedia type hands that wave to the
// RealAudio encoding job instead.
#pragma once

#include <string>

class CSeq;
class CTunemillDoc;
class QWidget;

// Whether there is anything to export: audio in the song, with the transport standing.
bool CanExportAudio(const CSeq* song, bool playing);

// Renders the mix and writes it to path, through a temporary file renamed into place, so that a
// failed or cancelled export leaves a file that was there as it was; the mix's sides pass through
// the audio store and leave nothing there, however the export ends. False with the engine's last
// error set (AUD_ERR_CANCELLED when the user cancelled the progress box).
bool WriteSongAudio(CSeq* song, const std::string& path);

// The command: the export file dialog, then the wave, or the RealAudio settings sheet and
// encoding for a ".rm" or ".rts" file; a failure is told through the program's warning.
void RunExportAudio(CTunemillDoc& doc, QWidget* parent);
