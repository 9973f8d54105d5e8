// Turns what the audio inputs recorded into clips at the end of a recording: each recorded clip
// becomes a new clip of the first record-enabled track that uses its input, numbered as a take
// among clips that started on the same sample, and joins the recording's finished takes.
#pragma once

#include <vector>

class CSeq;
class CStream;

void TakeRecordedAudio(CSeq& song, std::vector<CStream*>& finished);
