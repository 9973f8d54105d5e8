// A shared library opened on first use instead of linked, and its functions looked up by name; the
// forwarders that stand in for a library's functions (aubio, FluidSynth) share it.
#pragma once

#include <dlfcn.h>

#include <initializer_list>

// The first of the names that opens, once per library (each caller keeps its own handle); null
// when none does.
inline void* OpenLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return h;
    }
    return nullptr;
}

// A function of an opened library; null when the library or the name is missing.
template <typename Fn>
Fn* FindInLibrary(void* library, const char* name)
{
    return library ? reinterpret_cast<Fn*>(dlsym(library, name)) : nullptr;
}
