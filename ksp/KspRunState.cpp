// The program-wide run state.
#include "ksp/KspRunState.h"

SKspRunState& KspState()
{
    static SKspRunState state;
    return state;
}
