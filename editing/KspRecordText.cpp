/*
 * Formats script text and hands it to one installed sink, counting each text handed over. While no
 * sink is installed, texts are dropped and the count stays as it is.
 */
#include "editing/KspRecordText.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

KspRecordSink& Sink()
{
    static KspRecordSink sink;
    return sink;
}

int g_count = 0;

} // namespace

void KspRecordText(const char* format, ...)
{
    KspRecordSink& sink = Sink();
    if (!sink || !format)
        return;
    // Measured first: a form cut short (a long track name) would replay as something else.
    va_list args, copy;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, copy);
    va_end(copy);
    // Counted before the call, so a sink that reads the count finds its own text included.
    ++g_count;
    sink(text);
}

void SetKspRecordSink(KspRecordSink sink)
{
    Sink() = std::move(sink);
}

bool KspIsRecording()
{
    return static_cast<bool>(Sink());
}

int KspGetRecordCount()
{
    return g_count;
}

void KspSetRecordCount(int count)
{
    g_count = count;
}
