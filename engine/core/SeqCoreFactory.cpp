// Chooses the sequencer core's backend by name (see SeqCoreFactory.h).
#include "engine/core/SeqCoreFactory.h"

#include "engine/core/JackSeqCore.h"
#include "engine/core/VirtualSeqCore.h"

#include <strings.h>

std::unique_ptr<ISeqCore> SeqCoreGetObject(const std::string& name)
{
    // An empty name selects JACK as the default; case is ignored, so "JACK" matches too.
    if (name.empty() || strcasecmp(name.c_str(), "jack") == 0)
        return std::make_unique<CJackSeqCore>();
    if (strcasecmp(name.c_str(), "virtual") == 0)
        return std::make_unique<CVirtualSeqCore>();
    // An unknown name does not fall back to JACK, so callers must check for null.
    return nullptr;
}
