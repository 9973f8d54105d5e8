// Makes the sequencer core of a backend. Apart from the interface so that the backends, which
// build on the interface, are not reached back from it.
#pragma once

#include "engine/core/SeqCore.h"

#include <memory>
#include <string>

// The core of the backend named "jack" or "virtual"; null for any other name.
std::unique_ptr<ISeqCore> SeqCoreGetObject(const std::string& name);
