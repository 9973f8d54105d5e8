// The audio engine's start and stop (see AudEngine.h).
#include "audio/AudEngine.h"

#include "audio/AudChannels.h"

#include <jack/jack.h>

#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {
// The calling thread's last error (AudEngine.h): each thread's own, so that an operation on
// another thread cannot overwrite it between a call and its caller's look.
thread_local SAudError g_lastError;

bool JackServerRunning()
{
    // A server that answered but failed the opening (a busy machine can make it miss its own
    // timeouts) gets two more tries; a server that is not there is not waited for.
    for (int attempt = 0; attempt < 3; ++attempt) {
        jack_status_t status = jack_status_t(0);
        if (jack_client_t* c = jack_client_open("hearthdesk-audio-probe", JackNoStartServer, &status)) {
            jack_client_close(c);
            return true;
        }
        if (status & JackServerFailed)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
}  // namespace

std::vector<SAudBackend> AudGetBackends()
{
    return {{"jack", "JACK audio server driver for Tunemill Velluma"},
            {"virtual", "Silent engine without devices driver for Tunemill Velluma"}};
}

int AudOpen(CAudChannels& channels, const char* driver, int, int)
{
    std::string name = driver ? driver : "";
    int status = AUD_OK;
    if (name == "virtual") {
        status = AUD_OK;
    } else if (name.empty() || name == "jack") {
        status = JackServerRunning() ? AUD_OK : AUD_HARDWARE_FAILED;
    } else {
        struct stat st;
        status = stat(name.c_str(), &st) != 0 ? AUD_DRIVER_NOT_FOUND : AUD_BAD_DRIVER;
    }
    g_lastError.error = status;
    channels.SetOpen(status == AUD_OK || status == AUD_OK_NO_HARDWARE);
    return status;
}

void AudClose(CAudChannels& channels)
{
    channels.SetOpen(false);
    channels.SetMidiOutPorts(nullptr);
}

int AudGetLastError() { return g_lastError.error; }

int AudGetLastError(uint32_t* code, int32_t* result)
{
    if (code)
        *code = g_lastError.code;
    if (result)
        *result = g_lastError.result;
    return g_lastError.error;
}

void AudSetLastError(int error, uint32_t code, int32_t result)
{
    // A full disk is always told with the code the program shows its own text for.
    if (error == AUD_ERR_DISK_FULL && code == 0)
        code = AUD_CODE_DISK_FULL;
    g_lastError = {error, code, result};
}

int AudGetControllerCount() { return 0; }

bool AudGetControllerInfo(int, int* id, char* name, int size)
{
    if (id)
        *id = 0;
    if (name && size > 0)
        name[0] = 0;
    return false;
}
