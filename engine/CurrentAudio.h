// For callers not yet handed the engine's audio objects: the current engine's audio transport and
// channels, or, without an engine, a pair of the process's own (a tool or a test of one view).
// Temporary: each caller is to reach them through what it is given (its document's transport,
// its host, the engine it made).
#pragma once

class CAudChannels;
class CAudTransport;
class IAudTrackAdvise;

CAudTransport& CurrentAudioTransport();
CAudChannels& CurrentAudioChannels();
// Hands an audio track's live changes to the transport of the engine there is when they happen.
IAudTrackAdvise& CurrentAudioTrackAdvise();
