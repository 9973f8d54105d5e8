// Tools > Compact Audio Data and Change Audio Format on a song document: after the warning that
// the clipboard and the undo history go, every clip's audio is rewritten into fresh store files
// under the percent-done box. A failure or a cancel leaves every clip and the song's depth as
// they were, and the box is closed either way.
#pragma once

class CTunemillDoc;
class QWidget;

// True when done or cancelled (or not asked for); false after a failure, which was told.
bool RunCompactAudioData(CTunemillDoc& doc, QWidget* parent);
bool RunChangeAudioFormat(CTunemillDoc& doc, QWidget* parent);
