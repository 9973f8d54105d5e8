// The Global Options sheet: General, MIDI, Folders and Drag and Drop of the whole program. OK
// applies the pages in that order; Cancel changes nothing.
#pragma once

#include "song/Seq.h"

class CEngine;
class QWidget;

// engine: the program's, whose system-exclusive recorder and pump interval the MIDI page edits
// (null for none).
int RunGlobalOptions(int startPage, CEngine* engine, QWidget* parent);
int GetGlobalOptionsPage();

// The record filter used while no song is open (all off at start).
const CSeq::RecordFilter& GetDefaultRecordFilter();
// What the MIDI page's OK gives it; a program's SettingsRecordFilter also.
void SetDefaultRecordFilter(const CSeq::RecordFilter& filter);
// The engine's system-exclusive recording and its buffers, as the MIDI page's OK sets them.
void SetSysxRecording(CEngine* engine, bool on, int buffers);
