// The JACK library's thread creator, wrapped so that each thread it starts names itself first.
#include "engine/core/JackThreadNames.h"

#include "platform/sys/SysThread.h"

#include <jack/thread.h>

#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>

namespace {

// Gives JACK a thread creator that runs StartNamed in place of the requested function; that
// function and its argument travel in a heap-allocated SStart, which the new thread copies and
// frees before calling on.
struct SStart {
    void* (*function)(void*);
    void* arg;
};

void* StartNamed(void* p)
{
    const SStart start = *static_cast<SStart*>(p);
    delete static_cast<SStart*>(p);
    SetCurrentThreadName("jack client");
    return start.function(start.arg);
}

int CreateNamed(pthread_t* thread, const pthread_attr_t* attr, void* (*function)(void*), void* arg)
{
    auto* start = new (std::nothrow) SStart{function, arg};
    // Out of memory costs the name, not the thread.
    if (!start)
        return pthread_create(thread, attr, function, arg);
    const int result = pthread_create(thread, attr, &StartNamed, start);
    // No thread began, so StartNamed will not free it.
    if (result != 0)
        delete start;
    return result;
}

} // namespace

void NameJackThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { jack_set_thread_creator(&CreateNamed); });
}

void NameJackProcessThread(jack_client_t* client, const char* name)
{
    if (!client)
        return;
    // Linux allows 15 characters plus the null; the zeroed last byte keeps a cut name terminated.
    char cut[16] = {};
    std::strncpy(cut, name, sizeof cut - 1);
    if (const jack_native_thread_t thread = jack_client_thread_id(client))
        pthread_setname_np(thread, cut);
}
