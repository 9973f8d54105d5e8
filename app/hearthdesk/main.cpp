// hearthdesk: the program.
#include "app/TunemillApp.h"
#include "editing/dialogs/ClipDialogs.h"

int main(int argc, char** argv)
{
    // The clip commands and drops ask through their dialogs (tests leave them unasked).
    InstallClipDialogs();
    CTunemillApp app;
    return app.Main(argc, argv);
}
