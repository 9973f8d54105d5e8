// libFuzzer target: the KSP reader, tokenizer and literals on arbitrary program text. Every form
// read is tokenized and every token typed; errors are the language's own, never a fault, and no
// token lies outside its form.
#include "ksp/KspError.h"
#include "ksp/KspHeap.h"
#include "ksp/KspLiteral.h"
#include "ksp/KspReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t position = 0;
    CKspHeap heap(4096, size_t(16) << 20);
    for (int form = 0; form < 8; ++form) {
        std::optional<std::string> read = KspReadForm(text.c_str(), position, form == 0);
        if (!read)
            break;
        if (position > text.size())
            std::abort();
        std::string copy = *read;
        char* tokens[kKspTokenSlots];
        int count = 0;
        try {
            count = KspTokenize(copy.data(), tokens);
        } catch (const ErrorCode&) {
            continue;
        }
        if (count < 0 || count > kKspMaxTokens)
            std::abort();
        for (int i = 0; i < count; ++i) {
            if (tokens[i] < copy.data() || tokens[i] >= copy.data() + copy.size() || !*tokens[i])
                std::abort();
            try {
                KspValue v = KspParseLiteral(tokens[i], heap);
                if (v.type == KSP_STRING)
                    heap.Free(v.text);
                else if (!v.IsNumeric())
                    std::abort();
            } catch (const ErrorCode&) {
            }
        }
    }
    return 0;
}
