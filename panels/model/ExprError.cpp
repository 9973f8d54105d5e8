// The formula error state and its message box seam.
#include "panels/model/ExprError.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/ExprScanner.h"

#include <utility>

namespace {

// Holds one error record for the whole program, shared through State(). A parse reports into it
// while it unwinds, and the id recorded last is turned into text by ShowExprError for the
// installed callback. Reports that carry a scanner compete by offset, so callers reset the record
// before an unrelated attempt.
struct ExprErrorState {
    bool reported = false;
    int id = 0;
    int offset = -1;
    int tokenEnd = -1;
};

ExprErrorState& State()
{
    static ExprErrorState state;
    return state;
}

ExprErrorBox& Box()
{
    static ExprErrorBox box;
    return box;
}

} // namespace

void ResetExprError()
{
    State() = ExprErrorState{};
}

void ReportExprError(const CExprScanner* scanner, int id)
{
    ExprErrorState& s = State();
    if (scanner) {
        int offset = scanner->GetOffset();
        // Strictly greater, so the first report at an offset stays. For "1+" the parser records
        // 29216 at offset 2, and the general 29208 that ParseExpressionText adds at 2 is dropped.
        if (offset > s.offset) {
            s.id = id;
            s.offset = offset;
            s.tokenEnd = scanner->GetTokenEnd();
        }
    } else if (s.offset == -1) {
        s.id = id;
    }
    s.reported = true;
}

bool GetExprError(int* offset, int* tokenEnd)
{
    const ExprErrorState& s = State();
    if (offset)
        *offset = s.offset;
    if (tokenEnd)
        *tokenEnd = s.tokenEnd;
    return s.reported;
}

int GetExprErrorId()
{
    return State().reported ? State().id : 0;
}

void SetExprErrorBox(ExprErrorBox box)
{
    Box() = std::move(box);
}

bool ShowExprError()
{
    const ExprErrorState& s = State();
    if (!s.reported || !Box())
        return false;
    const char* caption = GetResString(GetResourceModule(), kExprErrCaption);
    const char* text = GetResString(GetResourceModule(), s.id);
    Box()(caption ? caption : "", text ? text : "");
    return true;
}
