# What python3-mido makes of a KSP walk: applies a rule to the events of a file the program saved
# untouched and compares them with the file the program saved after running the same rule as a
# KSP program. Notes are paired from their note-ons and note-offs (each off counted).
# Usage: ksp_walk_mido.py RULE BEFORE.mid AFTER.mid     prints "equal N notes" or exits 1
#        ksp_walk_mido.py count FILE.mid FROM THRU       prints the notes starting in the range
import sys
import mido


def events(path):
    """Channel events as tuples: notes ('n', tick, ch, key, vel, dur) and the rest by kind."""
    out, offs, ons = [], 0, 0
    for track in mido.MidiFile(path).tracks:
        tick, held = 0, {}
        for m in track:
            tick += m.time
            if m.type == 'note_on' and m.velocity > 0:
                ons += 1
                held.setdefault((m.channel, m.note), []).append((tick, m.velocity))
            elif m.type in ('note_off', 'note_on'):
                offs += 1
                starts = held.get((m.channel, m.note))
                if not starts:
                    sys.exit(f"{path}: note-off without its note-on at {tick}")
                start, vel = starts.pop(0)
                out.append(('n', start, m.channel, m.note, vel, tick - start))
            elif m.type == 'control_change':
                out.append(('c', tick, m.channel, m.control, m.value))
            elif m.type == 'program_change':
                out.append(('p', tick, m.channel, m.program))
            elif m.type == 'pitchwheel':
                out.append(('w', tick, m.channel, m.pitch))
        if any(held.values()):
            sys.exit(f"{path}: note-ons without note-offs")
    if ons != offs:
        sys.exit(f"{path}: {ons} note-ons, {offs} note-offs")
    return sorted(out)


def rule(name, e):
    notes = [x for x in e if x[0] == 'n']
    rest = [x for x in e if x[0] != 'n']
    if name == 'transpose':
        notes = [('n', t, c, k + 12 if k <= 115 else k, v, d) for _, t, c, k, v, d in notes]
    elif name == 'velocity':
        notes = [('n', t, c, k, 1 + (k * 7 + t) % 127, d) for _, t, c, k, v, d in notes]
    elif name == 'delete40':
        notes = [x for x in notes if x[4] >= 40]
    elif name == 'sustain':
        rest += [('c', t + d, c, 64, 0) for _, t, c, k, v, d in notes]
    else:
        sys.exit(f"unknown rule {name}")
    return sorted(notes + rest)


if sys.argv[1] == 'count':
    lo, hi = int(sys.argv[3]), int(sys.argv[4])
    print(sum(1 for x in events(sys.argv[2]) if x[0] == 'n' and lo <= x[1] <= hi))
    sys.exit(0)
expected = rule(sys.argv[1], events(sys.argv[2]))
saved = events(sys.argv[3])
if expected != saved:
    missing = [x for x in expected if x not in saved][:5]
    extra = [x for x in saved if x not in expected][:5]
    sys.exit(f"{sys.argv[1]}: {len(expected)} expected, {len(saved)} saved; missing {missing}; extra {extra}")
print(f"equal {sum(1 for x in saved if x[0] == 'n')} notes")
