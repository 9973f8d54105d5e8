#include "fuzz/support/CanonicalSong.h"

#include "song/FileText.h"
#include "song/Seq.h"
#include "song/SongJson.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <cstdio>

namespace {

std::string Escaped(const char* text)
{
    std::string out;
    char buf[8];
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        if (*p < 0x20 || *p >= 0x7F || *p == '"' || *p == '\\') {
            std::snprintf(buf, sizeof buf, "\\x%02X", *p);
            out += buf;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

} // namespace

std::string CanonicalSong(CSeq& song)
{
    // The load status is left out: each check decides which statuses it accepts. A clip without
    // events is left out too: project files do not store one, and it holds nothing that plays.
    std::string out = SongToJson(song, 0, false);
    // Project files keep the information text in the OEM code page (FileText.h): characters it
    // has not become '?', so the text is compared as that code page holds it.
    out += "texts:";
    for (int i = 0; i < CSeq::TextCount; ++i) {
        std::string text = song.GetText(static_cast<CSeq::EText>(i));
        if (i == CSeq::Information)
            text = OemToUtf8(Utf8ToOem(text));
        out += " \"" + Escaped(text.c_str()) + "\"";
    }
    out += "\nmedia player mark: " + std::to_string(song.GetMarkForMediaPlayer() ? 1 : 0);
    if (const CTempoMap* tempo = song.GetTempoMap())
        out += "\nsmpte: " + std::to_string(tempo->GetSmpteFormat()) + " " + std::to_string(tempo->GetSmpteOffset());
    out += "\nbank methods:";
    const CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        out += " " + std::to_string(tracks.GetValueAt(i)->GetBankMethod());
    const CDict<int, CSysxBank*>& banks = song.GetSysxBanks();
    char buf[4];
    for (int i = 0; i < banks.GetCount(); ++i) {
        const CSysxBank* bank = banks.GetValueAt(i);
        out += "\nbank " + std::to_string(bank->GetNumber()) + " port " + std::to_string(bank->GetPort()) +
               " send " + std::to_string(bank->GetAutoSend()) + " \"" + Escaped(bank->GetName().c_str()) + "\":";
        for (int b = 0; b < bank->GetLength(); ++b) {
            std::snprintf(buf, sizeof buf, " %02X", bank->GetData()[b]);
            out += buf;
        }
    }
    return out + "\n";
}
