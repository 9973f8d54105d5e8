// Samples as the store's wave files hold them (little-endian; 8-bit unsigned) to and from doubles
// of full scale 1.0, the conversion libsndfile would make, done here over whole blocks (in loops
// the compiler vectorises) so that reads and writes can go to the file as large pieces of bytes.
#pragma once

#include <cstdint>

// count samples of the format from bytes to doubles: whole numbers divided by their full scale.
void AudDecodeSamples(int format, const void* bytes, double* out, int64_t count);
// count doubles to the format's bytes: whole numbers rounded to their nearest step and clipped
// at full scale (not-a-number as 0); floating formats keep what they are given.
void AudEncodeSamples(int format, const double* in, void* bytes, int64_t count);
