// One module's cache of string-table texts: id to a heap copy of the text, kept for the
// program's life so that a pointer handed out never dangles.
#pragma once

#include "QRVUtil/Dict.h"

class CStringDict : public CDict<int, const char*> {
public:
    CStringDict() : CDict(16, 0) {}
    ~CStringDict() override = default;  // texts are deliberately not freed (see above)
};
