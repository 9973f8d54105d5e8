#include "views/timeline/ChordDialogHook.h"

namespace {

// Installed by a static object of another library, in whichever order the static objects are
// made: held in a function, it exists before its first use.
FChordDialog& ChordDialog()
{
    static FChordDialog dialog;
    return dialog;
}

} // namespace

void SetChordDialogHook(FChordDialog dialog)
{
    ChordDialog() = std::move(dialog);
}

const FChordDialog& GetChordDialogHook()
{
    return ChordDialog();
}
