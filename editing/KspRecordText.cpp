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

} // namespace

void KspRecordText(const char* format, ...)
{
    KspRecordSink& sink = Sink();
    if (!sink || !format)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink(text);
}

void SetKspRecordSink(KspRecordSink sink)
{
    Sink() = std::move(sink);
}
