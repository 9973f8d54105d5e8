// Forward and reverse maps of percussion bindings, and their byte image.
#include "song/PercussionBindings.h"

#include <new>

namespace {

uint32_t Read32(const uint8_t* p)
{
    // Low byte first, whatever the machine's byte order. The casts keep a high byte of 128 or more
    // from being shifted into the sign bit of an int.
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Write32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

bool IsNote(int note)
{
    return note >= 0 && note <= 127;
}

} // namespace

// Note in bits 0-7, notehead in 8-15, articulation in 16-23, circled in bit 24. Note 38, notehead
// 2, articulation 0, circled gives 0x01000226. Wider values lose their upper bits, and only a
// circled of exactly 1 sets the flag.
uint32_t CPercussionBindings::Pack(int note, int notehead, int articulation, int circled)
{
    return (static_cast<uint32_t>(note) & 0xFF) | (static_cast<uint32_t>(notehead) & 0xFF) << 8 |
           (static_cast<uint32_t>(articulation) & 0xFF) << 16 | (circled == 1 ? 1u << 24 : 0u);
}

// Callers pass null for the parts they don't want; the note itself is read with NoteOf.
void CPercussionBindings::Unpack(uint32_t packed, int* notehead, int* articulation, int* circled)
{
    if (notehead)
        *notehead = static_cast<int>(packed >> 8 & 0xFF);
    if (articulation)
        *articulation = static_cast<int>(packed >> 16 & 0xFF);
    if (circled)
        *circled = static_cast<int>(packed >> 24 & 1);
}

CPercussionBindings* CPercussionBindings::Create()
{
    return new (std::nothrow) CPercussionBindings;
}

void CPercussionBindings::Destroy(CPercussionBindings* bindings)
{
    delete bindings;
}

CPercussionBindings* CPercussionBindings::Clone() const
{
    CPercussionBindings* copy = Create();
    if (!copy)
        return nullptr;
    copy->m_defaultNote = m_defaultNote;
    copy->m_defaultBinding = m_defaultBinding;
    // Binding again one by one gives the copy reverse lists of its own. Their order follows the
    // forward map, not the order in which the original was bound.
    for (int i = 0; i < m_forward.GetCount(); ++i) {
        uint32_t packed = m_forward.GetValueAt(i);
        int head, artic, circled;
        Unpack(packed, &head, &artic, &circled);
        if (!copy->Bind(m_forward.GetKeyAt(i), NoteOf(packed), head, artic, circled)) {
            Destroy(copy);
            return nullptr;
        }
    }
    return copy;
}

// Keeps two maps in step: forward from MIDI note to packed display note, reverse from display note
// to a list of packed MIDI notes, newest first. Both carry the same notehead, articulation and
// circled flag.
bool CPercussionBindings::Bind(int midiNote, int displayNote, int notehead, int articulation, int circled)
{
    if (!IsNote(midiNote) || !IsNote(displayNote))
        return false;
    CWArray<uint32_t>* list = nullptr;
    // A list made here is remembered, because a later failure has to take it out of the map and
    // delete it again.
    bool newList = !m_reverse.Lookup(displayNote, list);
    if (newList) {
        list = new (std::nothrow) CWArray<uint32_t>(16, 0);
        if (!list || !m_reverse.Add(displayNote, list)) {
            delete list;
            return false;
        }
    }
    uint32_t binding = Pack(displayNote, notehead, articulation, circled);
    uint32_t source = Pack(midiNote, notehead, articulation, circled);
    // Reserve the new entries before the old binding goes, so a failure changes nothing.
    if (!list->InsertAt(0, source)) {
        if (newList) {
            m_reverse.RemoveKey(displayNote);
            delete list;
        }
        return false;
    }
    uint32_t old = 0;
    bool wasBound = m_forward.Lookup(midiNote, old);
    if (!m_forward.SetAt(midiNote, binding)) {
        // Undoes the insertion at the front, so the reverse map again matches the unchanged
        // forward map.
        list->RemoveAt(0);
        if (newList) {
            m_reverse.RemoveKey(displayNote);
            delete list;
        }
        return false;
    }
    if (wasBound) {
        // Drop the old reverse entry (not the one just added at the front).
        CWArray<uint32_t>* oldList = nullptr;
        if (m_reverse.Lookup(NoteOf(old), oldList)) {
            // When note 36 is bound again to the same display note, the list briefly holds it
            // twice; starting at 1 spares the new entry and removes the old one.
            for (int i = oldList == list ? 1 : 0; i < oldList->GetCount(); ++i)
                if (NoteOf(oldList->GetAt(i)) == midiNote) {
                    oldList->RemoveAt(i);
                    break;
                }
            // An empty list must not stay: GetTargetCount would give 0 for the display note
            // instead of the 1 that stands for the default.
            if (oldList->IsEmpty()) {
                m_reverse.RemoveKey(NoteOf(old));
                delete oldList;
            }
        }
    }
    return true;
}

bool CPercussionBindings::Unbind(int midiNote)
{
    uint32_t binding = 0;
    if (!m_forward.Lookup(midiNote, binding))
        return false;
    m_forward.RemoveKey(midiNote);
    // The local copy of the binding still tells which reverse list to clean, though the forward
    // entry is gone.
    int display = NoteOf(binding);
    CWArray<uint32_t>* list = nullptr;
    if (m_reverse.Lookup(display, list)) {
        for (int i = 0; i < list->GetCount(); ++i)
            if (NoteOf(list->GetAt(i)) == midiNote) {
                list->RemoveAt(i);
                break;
            }
        if (list->IsEmpty()) {
            m_reverse.RemoveKey(display);
            delete list;
        }
    }
    return true;
}

void CPercussionBindings::RemoveAll()
{
    // The reverse map holds plain pointers, so the lists are deleted before their entries go. The
    // defaults are left as they are.
    for (int i = 0; i < m_reverse.GetCount(); ++i)
        delete m_reverse.GetValueAt(i);
    m_reverse.RemoveAll();
    m_forward.RemoveAll();
}

int CPercussionBindings::Lookup(int midiNote, int* notehead, int* articulation, int* circled) const
{
    uint32_t binding = m_defaultBinding;
    // Relies on a failed lookup leaving binding alone, so an unbound note gets the default.
    m_forward.Lookup(midiNote, binding);
    Unpack(binding, notehead, articulation, circled);
    return NoteOf(binding);
}

int CPercussionBindings::GetTargetCount(int displayNote) const
{
    CWArray<uint32_t>* list = nullptr;
    // An unbound display note counts one target, the default note that GetSource returns for it.
    return m_reverse.Lookup(displayNote, list) ? list->GetCount() : 1;
}

int CPercussionBindings::GetSource(int displayNote, int index, int* notehead, int* articulation, int* circled) const
{
    CWArray<uint32_t>* list = nullptr;
    // An index outside the list also falls through to the default.
    if (m_reverse.Lookup(displayNote, list) && index >= 0 && index < list->GetCount()) {
        uint32_t source = list->GetAt(index);
        Unpack(source, notehead, articulation, circled);
        return NoteOf(source);
    }
    Unpack(m_defaultBinding, notehead, articulation, circled);
    return m_defaultNote;
}

void CPercussionBindings::SetDefault(int defaultMidiNote, int displayNote, int notehead, int articulation, int circled)
{
    // The note answers reverse lookups in GetSource, the packed binding forward ones in Lookup.
    m_defaultNote = defaultMidiNote;
    m_defaultBinding = Pack(displayNote, notehead, articulation, circled);
}

int CPercussionBindings::GetDefault(int* notehead, int* articulation, int* circled) const
{
    Unpack(m_defaultBinding, notehead, articulation, circled);
    return NoteOf(m_defaultBinding);
}

void CPercussionBindings::Save(uint8_t* buffer) const
{
    // Layout: default note (1 byte), default binding (4), count (2, low byte first), then 5 bytes
    // per binding. The caller's buffer must hold 7 + 5 * n bytes, 17 for two bindings.
    int n = GetCount();
    buffer[0] = static_cast<uint8_t>(m_defaultNote);
    Write32(buffer + 1, m_defaultBinding);
    buffer[5] = static_cast<uint8_t>(n);
    buffer[6] = static_cast<uint8_t>(n >> 8);
    for (int k = 0; k < n; ++k) {
        buffer[7 + 5 * k] = static_cast<uint8_t>(m_forward.GetKeyAt(k));
        Write32(buffer + 8 + 5 * k, m_forward.GetValueAt(k));
    }
}

bool CPercussionBindings::Load(const uint8_t* buffer, size_t size)
{
    // The old bindings go first, so they are lost even when loading fails.
    RemoveAll();
    if (!buffer || size < 7)
        return false;
    m_defaultNote = buffer[0];
    m_defaultBinding = Read32(buffer + 1);
    size_t n = buffer[5] | static_cast<size_t>(buffer[6]) << 8;
    // Checked before any binding is read: a count of 3 needs 22 bytes. Extra bytes at the end are
    // ignored.
    if (size < 7 + 5 * n)
        return false;
    for (size_t k = 0; k < n; ++k) {
        uint32_t packed = Read32(buffer + 8 + 5 * k);
        int head, artic, circled;
        Unpack(packed, &head, &artic, &circled);
        // Going through Bind rebuilds the reverse lists, and a repeated MIDI note replaces its
        // earlier binding. A note above 127 stops the load, with the bindings before it kept.
        if (!Bind(buffer[7 + 5 * k], NoteOf(packed), head, artic, circled))
            return false;
    }
    return true;
}
