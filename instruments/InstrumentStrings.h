// The string-table texts this library shows (key-signature and bank-select names, warnings).
#pragma once

// The text of a string-table id; an empty text for an id the table does not hold.
const char* GetInstrumentString(int id);
