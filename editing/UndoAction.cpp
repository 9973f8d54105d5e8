/*
 * Stamps a new action from the system clock, in 32 bits.
 */
#include "editing/UndoAction.h"

#include <ctime>

CUndoAction::CUndoAction() : m_timeStamp(static_cast<int32_t>(std::time(nullptr))) {}
