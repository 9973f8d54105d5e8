// songdump: prints a song file as one canonical JSON document (docs/songdump.md), or its effect
// chains, or loads it and saves it as another kind. Used by the tests and for checks from outside the program.
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongJson.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns the file kind for a --save name, with two values outside the CSeq kinds: -1 for "rmid",
// whose exact kind depends on the loaded song and is settled in main, and -2 for an unknown name.
// The match is exact and case-sensitive.
int KindOf(const char* name)
{
    const std::pair<const char*, int> kinds[] = {{"sqp", CSeq::ProjectFile}, {"sqp-old", CSeq::OldProjectFile},
                                                 {"smf0", CSeq::Smf0}, {"smf1", CSeq::Smf1}, {"rmid", -1}};
    for (const auto& k : kinds)
        if (std::strcmp(name, k.first) == 0)
            return k.second;
    return -2;
}

int Usage()
{
    std::fprintf(stderr, "usage: songdump FILE\n       songdump --effects FILE\n"
                         "       songdump --save sqp|sqp-old|smf0|smf1|rmid IN OUT\n");
    return 2;
}

// A warning status still means there is a song to work with, so warnings take the success path
// both for output and for the exit code.
bool Usable(int status) { return status == sfsSuccess || IsSongFileWarning(status); }

} // namespace

// Standard output carries only the JSON result, while messages for people go to standard error, so
// a test can parse one without filtering out the other. The exit code is 2 for bad arguments, 1
// for a failed load, export or save, and 0 otherwise, warnings included.
int main(int argc, char** argv)
{
    bool save = argc == 5 && std::strcmp(argv[1], "--save") == 0;
    const bool effects = argc == 3 && std::strcmp(argv[1], "--effects") == 0;
    if (!save && !effects && argc != 2)
        return Usage();
    // Outside --save the kind is not used; 0 merely keeps it clear of the -2 test below.
    int kind = save ? KindOf(argv[2]) : 0;
    if (kind == -2)
        return Usage();
    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    if (!song) {
        std::printf("{\"status\": %d}\n", sfsOutOfMemory);
        return 1;
    }
    const char* in = save ? argv[3] : effects ? argv[2] : argv[1];
    std::string detail;
    int status = LoadSongFromPath(song, in, &detail);
    if (!Usable(status))
        std::fprintf(stderr, "songdump: %s\n", SongReadErrorText(in, status, detail).c_str());
    else if (status != sfsSuccess)
        std::fprintf(stderr, "songdump: %s: %s\n", in, SongFileStatusText(status).c_str());
    if (save && Usable(status)) {
        // A song loaded as Smf1 or Riff1 becomes Riff1. Every other kind, project files included,
        // becomes Riff0.
        if (kind == -1) // RIFF MIDI keeps the format the song came with
            kind = song->GetFileKind() == CSeq::Smf1 || song->GetFileKind() == CSeq::Riff1 ? CSeq::Riff1 : CSeq::Riff0;
        song->SetFileKind(kind);
        // The save result replaces the load status, so a load warning shows up only on standard
        // error and the printed status is that of the save.
        status = SaveSongToPath(song, argv[4]);
        if (status != sfsSuccess)
            std::fprintf(stderr, "songdump: %s\n", SongWriteErrorText(argv[4], status).c_str());
        std::printf("{\"status\": %d}\n", status);
    } else if (save) {
        std::printf("{\"status\": %d}\n", status);
    } else if (effects && Usable(status)) {
        std::string chains;
        if (FxChainsToJson(*song, chains)) {
            std::fputs(chains.c_str(), stdout);
        } else {
            std::fprintf(stderr, "songdump: %s: the effect chains are damaged\n", in);
            // Changing the status here makes the exit code 1 although the load itself succeeded;
            // standard output stays empty in this case.
            status = sfsReadError;
        }
    } else if (Usable(status)) {
        std::fputs(SongToJson(*song, status).c_str(), stdout);
    } else {
        std::printf("{\"status\": %d}\n", status);
    }
    CSeq::Destroy(song);
    return Usable(status) ? 0 : 1;
}
