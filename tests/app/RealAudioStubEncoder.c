/* A RealAudio encoder of the tests' own: each request's bytes go to its output file, a copy of
   the wave it was asked to encode (when there is one) to the output's name + ".source.wav", and
   the calls it got, in order, to "order.txt" beside the last output. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static char g_calls[256];
static char g_folder[260];

static void Note(const char* text)
{
    strncat(g_calls, text, sizeof g_calls - strlen(g_calls) - 1);
}

int DoInit(void* window)
{
    (void)window;
    g_calls[0] = 0;
    Note("init");
    return 0;
}

int DoAbort(void) { return 0; }

int DoEnd(void)
{
    char path[300];
    snprintf(path, sizeof path, "%s/order.txt", g_folder);
    FILE* f = fopen(path, "w");
    if (f) {
        fprintf(f, "%s end\n", g_calls);
        fclose(f);
    }
    return 0;
}

int GetWaveInfo(void) { return 0; }

const char* GetBWNFileName(int32_t format)
{
    static char name[32];
    snprintf(name, sizeof name, "format%d.rm", (int)format);
    return name;
}

int DoEncode(void* progress, const char* request)
{
    (void)progress;
    const char* output = request + 260;
    int32_t format;
    memcpy(&format, request + 3592, sizeof format);
    char code[16];
    snprintf(code, sizeof code, " %d", (int)format);
    Note(code);
    strncpy(g_folder, output, sizeof g_folder - 1);
    char* slash = strrchr(g_folder, '/');
    if (slash)
        *slash = 0;
    FILE* f = fopen(output, "wb");
    if (!f)
        return 1;
    fwrite(request, 1, 3612, f);
    fclose(f);
    FILE* in = fopen(request, "rb");
    if (in) {
        char copy[300];
        snprintf(copy, sizeof copy, "%s.source.wav", output);
        FILE* out = fopen(copy, "wb");
        char buffer[4096];
        size_t n;
        while (out && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
            fwrite(buffer, 1, n, out);
        if (out)
            fclose(out);
        fclose(in);
    }
    return 0;
}
