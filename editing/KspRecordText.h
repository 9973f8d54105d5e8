// The recording hook of user actions for the script language: command handlers hand it the script
// text of what the user just did. The script recorder installs a sink while it records; without
// one the texts go nowhere.
#pragma once

#include <functional>
#include <string>

void KspRecordText(const char* format, ...) __attribute__((format(printf, 1, 2)));

using KspRecordSink = std::function<void(const std::string& text)>;
// An empty sink stops the recording.
void SetKspRecordSink(KspRecordSink sink);
bool KspIsRecording();

// The forms recorded so far: each text handed to the sink counts one. The recorder sets it to 0
// when a recording begins, which also makes the next command write its whole selection.
int KspGetRecordCount();
void KspSetRecordCount(int count);
