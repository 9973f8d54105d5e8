// CPercussionBindings: for staff notation of a drum track, the staff position, notehead and symbol
// of each MIDI note, and the MIDI notes written at each staff position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QRVUtil/Dict.h"
#include "QRVUtil/WArray.h"

class CPercussionBindings {
public:
    enum ENotehead { Standard = 0, XAndDiamond = 1, Triangle = 2, Square = 3, Diamond = 4 };
    enum EArticulation { NoSymbol = 0, Circle = 1, Plus = 2, CircleLineBisect = 3 };

    // A binding packed into 32 bits: note, notehead, articulation, circled.
    static uint32_t Pack(int note, int notehead, int articulation, int circled);
    static int NoteOf(uint32_t packed) { return static_cast<int8_t>(packed & 0xFF); }

    static CPercussionBindings* Create();
    static void Destroy(CPercussionBindings* bindings);
    CPercussionBindings* Clone() const;

    bool Bind(int midiNote, int displayNote, int notehead, int articulation, int circled);
    bool Unbind(int midiNote);
    void RemoveAll();
    int GetCount() const { return m_forward.GetCount(); }
    bool IsBound(int midiNote) const { return m_forward.Contains(midiNote); }
    bool IsTarget(int displayNote) const { return m_reverse.Contains(displayNote); }
    int Lookup(int midiNote, int* notehead, int* articulation, int* circled) const;
    int GetTargetCount(int displayNote) const;
    int GetSource(int displayNote, int index, int* notehead, int* articulation, int* circled) const;
    void SetDefault(int defaultMidiNote, int displayNote, int notehead, int articulation, int circled);
    int GetDefault(int* notehead, int* articulation, int* circled) const;
    int GetDefaultNote() const { return m_defaultNote; }
    void SetDefaultNote(int note) { m_defaultNote = note; }

    // The byte image kept in project files: 7 + 5 x count bytes, little-endian.
    int GetDataSize() const { return 7 + 5 * GetCount(); }
    void Save(uint8_t* buffer) const;
    // False when the block is shorter than it claims or a binding cannot be made.
    bool Load(const uint8_t* buffer, size_t size);

private:
    CPercussionBindings() = default;
    ~CPercussionBindings() { RemoveAll(); }
    CPercussionBindings(const CPercussionBindings&) = delete;
    CPercussionBindings& operator=(const CPercussionBindings&) = delete;

    static void Unpack(uint32_t packed, int* notehead, int* articulation, int* circled);

    CDict<int, uint32_t> m_forward;             // MIDI note -> display note and attributes
    CDict<int, CWArray<uint32_t>*> m_reverse;   // display note -> MIDI notes and attributes, newest first
    int m_defaultNote = 58;
    uint32_t m_defaultBinding = Pack(60, Triangle, NoSymbol, 0);
};
