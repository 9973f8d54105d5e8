// The two resource look-ups that panels and views call beside the instrument services.
#pragma once

#include "QRVUtil/ResModule.h"

// The text of a string-table id ("" when missing); it stays valid for the program's life.
const char* LoadResString(int id);
// The module that holds the program's strings.
HRESMODULE GetResourceHandle();
