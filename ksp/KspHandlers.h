// The handlers of the built-in rows, one family per source file.
#pragma once

#include "ksp/KspValue.h"

class CKspSymbolTable;

#define KSP_HANDLER(name) KspValue name(int count, char** tokens, CKspSymbolTable& table)

// Operators and control forms (KspOperators.cpp).
KSP_HANDLER(KspIf);
KSP_HANDLER(KspDo);
KSP_HANDLER(KspSwitch);
KSP_HANDLER(KspWhile);
KSP_HANDLER(KspSet);
KSP_HANDLER(KspCompare);
KSP_HANDLER(KspArithmetic);
KSP_HANDLER(KspRandom);
KSP_HANDLER(KspIncrement);
KSP_HANDLER(KspExit);
KSP_HANDLER(KspBeep);
KSP_HANDLER(KspDelay);

// Variables, texts, prompts and error (KspVariables.cpp).
KSP_HANDLER(KspDeclare);
KSP_HANDLER(KspUndef);
KSP_HANDLER(KspMessage);
KSP_HANDLER(KspPause);
KSP_HANDLER(KspFormat);
KSP_HANDLER(KspGetInt);
KSP_HANDLER(KspGetWord);
KSP_HANDLER(KspGetTime);
KSP_HANDLER(KspError);

// The event walk and its built-ins (KspForEachEvent.cpp, KspTimeAndTrack.cpp).
KSP_HANDLER(KspForEachEventForm);
KSP_HANDLER(KspIndex);
KSP_HANDLER(KspDelete);
KSP_HANDLER(KspInsert);
KSP_HANDLER(KspTimePart);
KSP_HANDLER(KspMakeTime);
KSP_HANDLER(KspSetCurrentTrack);
KSP_HANDLER(KspGetCurrentTrack);

// Files, MIDI and libraries (KspInclude.cpp, KspSendMidi.cpp, KspDll.cpp).
KSP_HANDLER(KspInclude);
KSP_HANDLER(KspSendMidi);
KSP_HANDLER(KspDll);

// Edit and track commands of the registry (KspCommandRows.cpp).
KSP_HANDLER(KspRunCommand);
KSP_HANDLER(KspRunCommandInRange);
KSP_HANDLER(KspCopyOrCutInRange);
KSP_HANDLER(KspPasteInRange);

// The event filter's setters, search and TrackSelect (KspFilterAndSelect.cpp).
KSP_HANDLER(KspSetFilter);
KSP_HANDLER(KspTrackSelect);
KSP_HANDLER(KspGotoSearch);

// Clone, audio arming, solo and record arming (KspTrackRows.cpp).
KSP_HANDLER(KspTrackClone);
KSP_HANDLER(KspTrackArmAudio);
KSP_HANDLER(KspTrackSoloOrArm);

// FileNew, FileOpen, FileSaveAs, FileMerge and FileExtract (KspFileRows.cpp).
KSP_HANDLER(KspFileRow);

// The Settings rows (KspSettingsRows.cpp).
KSP_HANDLER(KspSettings);

#undef KSP_HANDLER
