// The program-wide error state of formula checks: the furthest error of one check wins.
#pragma once

#include <functional>

class CExprScanner;

enum : int {
    kExprErrOutOfMemory = 29207,       // also: a code of more than 1024 items
    kExprErrIllegalCharacter = 29208,  // also: nesting deeper than 256
    kExprErrMissingParameter = 29209,
    kExprErrMissingTrueClause = 29210,
    kExprErrMissingFalseClause = 29212,
    kExprErrComparisonOperand = 29215,
    kExprErrOperatorOperand = 29216,
    kExprErrUnaryOperand = 29217,
    kExprErrClosingParenthesis = 29219,
    kExprErrCaption = 29172,
};

void ResetExprError();
// With a scanner: recorded when further into the text than what is recorded. Without one:
// recorded, position-less, only when no position is recorded.
void ReportExprError(const CExprScanner* scanner, int id);
// Whether an error was reported; its offset and token end (-1 when position-less).
bool GetExprError(int* offset, int* tokenEnd);
// The message id recorded, 0 when none.
int GetExprErrorId();

// The message box the dialogs install: caption and text. Without one nothing is shown.
using ExprErrorBox = std::function<void(const char* caption, const char* text)>;
void SetExprErrorBox(ExprErrorBox box);
// Shows the recorded message (caption string 29172); false when nothing is recorded or shown.
bool ShowExprError();
