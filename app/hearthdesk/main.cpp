// hearthdesk: the program.
#include "app/TunemillApp.h"

int main(int argc, char** argv)
{
    CTunemillApp app;
    return app.Main(argc, argv);
}
