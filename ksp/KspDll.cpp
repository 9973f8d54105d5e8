// DLL: calls a C function of a shared library named by its absolute path, with the arguments as
// 16-bit ints and words, 32-bit longs and dwords and text addresses, and answers its 32-bit result.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The library stays loaded only for the call: closed on every way out, also after an argument
// raised an error.
struct Library {
    void* handle = nullptr;
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};

struct Argument {
    KspValue value;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    const char* text = nullptr;
};

}  // namespace

KspValue KspDll(int count, char** tokens, CKspSymbolTable& table)
{
    if (count < 3)
        KspRaise(KSP_ERR_ARG_COUNT, tokens[0]);
    KspValue libraryName = KspFetch(KSP_STRING, tokens[1], table);
    KspValue procedureName = KspFetch(KSP_STRING, tokens[2], table);
    const std::string path = libraryName.text;
    const std::string procedure = procedureName.text;
    KspDrop(libraryName);
    KspDrop(procedureName);
    // A bare name would be searched for along the library path, where anyone's file may answer.
    if (path.empty() || path[0] != '/')
        KspRaise(KSP_ERR_MISC, (std::string(tokens[1]) + "\nA library is loaded only by its absolute path").c_str());
    if (!IKspHost::Get().AllowsFilesAndLibraries())
        KspRaise(KSP_ERR_MISC, tokens[1]);
    Library library;
    library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle)
        KspRaise(KSP_ERR_MISC, tokens[1]);
    void* function = dlsym(library.handle, procedure.c_str());
    if (!function)
        KspRaise(KSP_ERR_MISC, tokens[2]);

    // Evaluated from the last to the third, as the arguments were once pushed.
    const int n = count - 3;
    std::vector<Argument> arguments(static_cast<size_t>(n));
    std::vector<ffi_type*> types(static_cast<size_t>(n));
    std::vector<void*> values(static_cast<size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        Argument& a = arguments[static_cast<size_t>(i)];
        a.value = KspEval(tokens[3 + i], table);
        switch (a.value.type) {
        case KSP_INT:
            a.i16 = a.value.AsInt();
            types[i] = &ffi_type_sint16;
            values[i] = &a.i16;
            break;
        case KSP_WORD:
            a.u16 = a.value.AsWord();
            types[i] = &ffi_type_uint16;
            values[i] = &a.u16;
            break;
        case KSP_LONG:
            a.i32 = a.value.AsLong();
            types[i] = &ffi_type_sint32;
            values[i] = &a.i32;
            break;
        case KSP_DWORD:
            a.u32 = a.value.AsDword();
            types[i] = &ffi_type_uint32;
            values[i] = &a.u32;
            break;
        case KSP_STRING:
            a.text = a.value.text;
            types[i] = &ffi_type_pointer;
            values[i] = &a.text;
            break;
        default: KspRaise(KSP_ERR_TYPES, tokens[0]);
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), &ffi_type_uint32, types.data()) != FFI_OK)
        KspRaise(KSP_ERR_MISC, tokens[2]);
    ffi_arg result = 0;
    ffi_call(&cif, reinterpret_cast<void (*)()>(function), &result, values.data());
    for (Argument& a : arguments)
        KspDrop(a.value);
    return KspValue::Dword(static_cast<uint32_t>(result));
}
