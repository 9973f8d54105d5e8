// hearthdesk: the program.
#include "app/TunemillApp.h"
#include "editing/dialogs/ClipDialogs.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/EffectsView.h"

int main(int argc, char** argv)
{
    // The clip commands and drops ask through their dialogs (tests leave them unasked).
    InstallClipDialogs();
    // The effects' views, which window layouts name (the library is not linked whole).
    RegisterEffectPropsViewFactory();
    RegisterEffectsViewFactory();
    CTunemillApp app;
    return app.Main(argc, argv);
}
