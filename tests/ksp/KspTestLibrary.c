/* A library for the DLL built-in's tests: C functions of the kinds a KSP program calls. */
#include <stdint.h>
#include <string.h>

/* A mix of an int, a word, a long and a text, so that any argument out of place shows. */
uint32_t hd_ksp_mix(int16_t i, uint16_t w, int32_t l, const char* s)
{
    return (uint32_t)(i * 1000) + (uint32_t)w * 7u + (uint32_t)l * 3u + (uint32_t)strlen(s) * 100000u + (uint8_t)s[0];
}

uint32_t hd_ksp_answer(void)
{
    return 4000000000u;
}
