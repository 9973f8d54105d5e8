// Answers a modal dialog that a command opens later (from a queued call or a key): polls until a
// dialog of the kind is the active modal widget, then lets the test fill and close it.
#pragma once

#include "support/ModalAnswer.h"

#include <functional>

template <class Dialog>
void AnswerWhenOpen(std::function<void(Dialog&)> answer)
{
    AnswerWhenShown<Dialog>([answer](Dialog* dlg) { answer(*dlg); });
}
