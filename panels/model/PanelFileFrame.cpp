// The framing of panel files around the panel body.
#include "panels/model/PanelFileFrame.h"

#include "panels/model/Panel.h"
#include "panels/model/PanelStream.h"
#include "panels/model/WidgetFactory.h"
#include "platform/sys/File.h"

#include <cstring>

namespace {

// A reader accepts a stream only when its first 16 bytes equal this value.
const SPanelGuid kSignature = MakePanelGuid(0x94779820, 0xF9BB, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D});
const SPanelGuid kCurrentTrackChunk = MakePanelGuid(0x84637821, 0x1AF7, 0x11D0, {0x9D, 0x8D, 0x00, 0xAA, 0x00, 0xA3, 0x51, 0xBE});
const SPanelGuid kPanelBodyChunk = MakePanelGuid(0x8DAE1E00, 0x8003, 0x11D0, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D});
const SPanelGuid kEndChunk = MakePanelGuid(0x1464678F, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D});

void WriteGuid(CFile& file, const SPanelGuid& guid)
{
    file.Write(guid.bytes.data(), 16);
}

// The answer is false in every case, so a caller can return the call directly. A null error drops
// the reason but still refuses.
bool Refuse(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// Writes the signature, then chunks that each consist of a GUID, a 32-bit length and that many
// bytes. A false answer can leave the file half written, so SavePanelFile aborts it.
bool WritePanelFile(CPanel& panel, CFile& file, int currentTrack)
{
    try {
        WriteGuid(file, kSignature);
        WriteGuid(file, kCurrentTrackChunk);
        WritePanelInt(file, 4);
        WritePanelInt(file, currentTrack);
        const int64_t header = file.GetPosition();
        WriteGuid(file, kPanelBodyChunk);
        // The body's length is unknown until WriteBody has run, so a zero holds its place.
        WritePanelInt(file, 0);
        const int64_t body = file.GetPosition();
        if (!panel.WriteBody(file))
            return false;
        const int64_t end = file.GetPosition();
        // Skips the chunk's 16-byte GUID to reach the length field. In a file begun at 0, header
        // is 40, the field lies at 56 and the body starts at 60; a body ending at 160 gets the
        // length 100.
        file.Seek(header + 16, CFile::begin);
        WritePanelInt(file, int32_t(end - body));
        // Without this return to the end, the end chunk would overwrite the start of the body.
        file.Seek(end, CFile::begin);
        WriteGuid(file, kEndChunk);
        WritePanelInt(file, 0);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// When the callback answers false, no reason is set here, so the callback has to fill in error
// itself.
bool ReadLayoutPanelBodies(CFile& file, const std::function<bool(CFile&, int64_t)>& body, int* currentTrack,
                           std::string* error)
{
    try {
        SPanelGuid guid;
        if (file.Read(guid.bytes.data(), 16) != 16 || !(guid == kSignature))
            return Refuse(error, "not a panel file or window layout");
        for (;;) {
            int32_t length = 0;
            if (file.Read(guid.bytes.data(), 16) != 16 || !ReadPanelInt(file, length))
                return Refuse(error, "the file ends inside a chunk header");
            // Tested before the length is judged: whatever length the end chunk carries, and
            // whatever follows it, is ignored.
            if (guid == kEndChunk)
                return true;
            if (length < 0 || length > PanelBytesLeft(file, file.GetLength()))
                return Refuse(error, "a chunk reaches past the end of the file");
            // Fixed before the content is read, so chunks of other kinds are skipped and a
            // callback may leave the position anywhere.
            const int64_t next = file.GetPosition() + length;
            if (guid == kCurrentTrackChunk && length >= 4) {
                int32_t track = 0;
                ReadPanelInt(file, track);
                if (currentTrack)
                    *currentTrack = track;
            } else if (guid == kPanelBodyChunk && !body(file, length)) {
                return false;
            }
            file.Seek(next, CFile::begin);
        }
    } catch (const CFileException&) {
        return Refuse(error, "the file cannot be read");
    }
}

// False can come after ReadBody has already changed the panel, for instance when a second body
// follows the first.
bool ReadPanelFile(CPanel& panel, CFile& file, int mode, int* currentTrack, std::string* error)
{
    bool haveBody = false;
    const bool read = ReadLayoutPanelBodies(
        file,
        [&](CFile& f, int64_t length) {
            if (haveBody)
                return Refuse(error, "more than one panel body");
            if (!panel.ReadBody(f, length, mode))
                return Refuse(error, "the panel body is malformed");
            haveBody = true;
            return true;
        },
        currentTrack, error);
    // A failed read keeps the reason it already gave; the missing body is reported only after a
    // clean run to the end chunk.
    return read && (haveBody || Refuse(error, "no panel body"));
}

// The new content takes effect with Commit; a failed write is aborted before that point.
bool SavePanelFile(CPanel& panel, const std::string& path, int currentTrack, std::string* error)
{
    CSafeSaveFile file;
    if (!file.Open(path))
        return Refuse(error, "cannot create the file");
    if (!WritePanelFile(panel, file, currentTrack)) {
        file.Abort();
        return Refuse(error, "cannot write the file");
    }
    return file.Commit() || Refuse(error, "cannot write the file");
}

bool LoadPanelFile(CPanel& panel, const std::string& path, int mode, int* currentTrack, std::string* error)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return Refuse(error, "cannot open the file");
    return ReadPanelFile(panel, file, mode, currentTrack, error);
}
