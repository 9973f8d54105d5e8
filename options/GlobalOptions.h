// The Global Options sheet: General, MIDI, Folders and Drag and Drop of the whole program. OK
// applies the pages in that order; Cancel changes nothing.
#pragma once

#include "song/Seq.h"

class QWidget;

int RunGlobalOptions(int startPage, QWidget* parent);
int GetGlobalOptionsPage();

// The record filter used while no song is open (all off at start).
const CSeq::RecordFilter& GetDefaultRecordFilter();
