// Program-wide display options the property kinds read at every Format, Parse and Step, so that a
// change shows at the next redraw. The application sets them from its settings at start.
#pragma once

// 1: times as measure:beat:tick (the default); 0: as SMPTE.
extern int DisplayTimeMBT;
// 1: RPN and NRPN numbers as msb:lsb; 0: plain (the default).
extern int RPN_MSB_LSB;
