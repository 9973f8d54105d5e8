// The audio engine's start and stop and the queries the MIDI engine makes of it. The engine renders
// inside the sequencer core's process cycle (CAudTransport::GetCoreAdvise): its outputs and inputs
// are the ports the core registers for it, so the counts are known once the core has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAudChannels;

// The program's MIDI outputs as the audio engine sees them.
class IMidiOutPorts {
public:
    virtual ~IMidiOutPorts() = default;
    virtual int GetPortCount() = 0;
    virtual std::string GetPortName(int port) = 0;
    virtual bool IsPortOpen(int port) = 0;
    virtual bool SendShortMsg(int port, uint32_t message) = 0;
    virtual int32_t SendLongMsg(int port, const uint8_t* bytes, uint32_t length) = 0;
};

// Statuses of AudOpen; 0 and 3 mean ready.
enum AudStatus {
    AUD_OK = 0, AUD_OK_NO_HARDWARE = 3, AUD_DRIVER_NOT_FOUND = 9, AUD_BAD_DRIVER = 10,
    AUD_HARDWARE_FAILED = 11, AUD_OUT_OF_MEMORY = 12,
};

// Errors of the engine's file and clip operations, as AudGetLastError gives them: the song files
// turn them into load and save statuses.
enum AudError {
    AUD_ERR_NONE = 0, AUD_ERR_CANCELLED = 4, AUD_ERR_NO_MEMORY = 12, AUD_ERR_WRITE = 13,
    AUD_ERR_MISSING_AUDIO = 14, AUD_ERR_BAD_FILE = 15, AUD_ERR_DISK_FULL = 17,
};
// The code that comes with AUD_ERR_DISK_FULL.
constexpr uint32_t AUD_CODE_DISK_FULL = 262;

// An operation's error with its detail: a code (262 with a full disk) and a result word (0 when
// none).
struct SAudError {
    int error = AUD_ERR_NONE;
    uint32_t code = 0;
    int32_t result = 0;
};

// Opens the audio engine of these channels (CAudChannels::IsOpen). driver: "" or "jack" for the
// JACK device layer (status 11 without a server), "virtual" for none at all (tests); any other
// text names a driver file: 9 when it is missing, 10 otherwise, since no driver libraries are
// loaded.
int AudOpen(CAudChannels& channels, const char* driver, int flags, int maxValue);
// Closes it: the channels are no longer open and forget their MIDI outputs.
void AudClose(CAudChannels& channels);
// The last error is the calling thread's own, as errno is: what an operation on another thread
// (the disk thread's takes, a worker) sets is never seen here, and an error that must cross
// threads is handed over by the object that met it (a mixdown capture's Finish).
int AudGetLastError();
// The same with its detail.
int AudGetLastError(uint32_t* code, int32_t* result);
void AudSetLastError(int error, uint32_t code = 0, int32_t result = 0);

// The device layers the engine can open, as "Audio Hardware" lists them: the name AudOpen takes
// (stored under "AudExtDLL") and the description the list shows.
struct SAudBackend {
    std::string path;
    std::string description;
};
std::vector<SAudBackend> AudGetBackends();

// The controllers the engine names for its outputs.
int AudGetControllerCount();
bool AudGetControllerInfo(int index, int* id, char* name, int size);
