/*
 * Walks the slots, staves, voices and groups of a computed layout and returns a message for the
 * first broken rule it meets, so later ones go unreported. It only reads the layout and expects
 * lengths already converted from ticks. Plain and triplet groups are summed on a common scale of
 * 96ths of a whole note.
 */
#include "notation/StaffLayoutCheck.h"

#include "notation/StaffLayout.h"
#include "song/Stream.h"

#include <string>

std::string CheckStaffLayout(const CStaffLayout& layout)
{
    auto where = [](int k, int s, int v) {
        return "slot " + std::to_string(k) + " staff " + std::to_string(s) + " voice " + std::to_string(v) + ": ";
    };
    for (int k = 0; k <= layout.GetLastSlot(); ++k) {
        const MeasureSlot& slot = layout.GetSlot(k);
        for (int s = 0; s < layout.GetStaffCount(); ++s) {
            if (!slot.voices[s])
                return where(k, s, 0) + "no voice";
            int v = 0;
            for (const VoiceNode* voice = slot.voices[s]; voice; voice = voice->next, ++v) {
                int sum96 = 0, runLeft = 0;
                for (const NoteGroup* g = voice->groups; g; g = g->next) {
                    if (g->unit != 32 && g->unit != 48)
                        return where(k, s, v) + "a group in ticks";
                    // A measure of length 0 may hold groups without length.
                    if (g->length <= 0 && slot.Length32() > 0)
                        return where(k, s, v) + "a group without length";
                    // The first group of a run fixes its size: a length of 8 opens a run of 24,
                    // used up by 8 and 8 more or by a single 16.
                    if (g->unit == 48) {
                        if (runLeft <= 0)
                            runLeft = 3 * g->length;
                        runLeft -= g->length;
                    } else if (runLeft != 0) {
                        return where(k, s, v) + "a triplet cut short";
                    }
                    sum96 += g->unit == 48 ? g->length * 2 : g->length * 3;
                    for (const NoteItem* n = g->notes; n; n = n->next) {
                        if (n->next && n->next->step < n->step)
                            return where(k, s, v) + "notes out of step order";
                        if (!n->clip || !n->clip->GetEventPtr(n->event, nullptr))
                            return where(k, s, v) + "a note without its event";
                    }
                }
                if (runLeft != 0)
                    return where(k, s, v) + "a triplet cut short";
                // A 4/4 measure needs 96: a half note of 16 32nds gives 48, three triplet groups
                // of 8 48ths the other 48.
                if (sum96 != slot.Length32() * 3)
                    return where(k, s, v) + "holds " + std::to_string(sum96) + "/96 of " +
                           std::to_string(slot.Length32() * 3);
            }
        }
    }
    return "";
}
