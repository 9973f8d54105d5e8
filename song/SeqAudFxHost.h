// What the song files ask of the effect host, which sits above the song model and is installed by
// whoever links it (the program, the effect tests): the project file's effect chunks, the chains
// of the audio document's aux buses, track inserts (chunk 51) and outputs (chunk 56). Without
// one, the chunks' bytes are kept with the song and written back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAudDocument;

class ISeqAudFxHost {
public:
    virtual ~ISeqAudFxHost() = default;
    // A chunk's body into the document's chains: 0 all restored; 1 an effect, or a loop, insert
    // or output, could not be made or restored (also for malformed bytes); 2 an effect was
    // replaced by its newer class or dropped.
    virtual int ReadLoopsAndInserts(CAudDocument& doc, const uint8_t* data, size_t size) = 0;
    virtual int ReadMasters(CAudDocument& doc, const uint8_t* data, size_t size) = 0;
    // The chunk's body; false when an effect's state cannot be saved.
    virtual bool WriteLoopsAndInserts(const CAudDocument& doc, std::vector<uint8_t>& out) = 0;
    virtual bool WriteMasters(const CAudDocument& doc, std::vector<uint8_t>& out) = 0;

    static ISeqAudFxHost* Get();
    static void Install(ISeqAudFxHost* host);
};
