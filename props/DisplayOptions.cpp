// Display options' defaults.
#include "props/DisplayOptions.h"

int DisplayTimeMBT = 1;
int RPN_MSB_LSB = 0;
