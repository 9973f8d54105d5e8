/*
 * Maps names to 16-bit atoms and back with a reference count, through two maps that change
 * together under one lock. Each successful add needs one matching delete, or the name keeps its
 * atom until the process ends.
 */
#include "document/GlobalAtoms.h"

#include <map>
#include <mutex>

namespace {

struct SAtomTable {
    std::mutex lock;
    std::map<ATOM, std::pair<std::string, int>> byAtom;
    std::map<std::string, ATOM> byName;
    // String atoms live above 0xC000, as integer atoms would below it.
    ATOM next = 0xC000;
};

SAtomTable& Table()
{
    static SAtomTable table;
    return table;
}

} // namespace

ATOM GlobalAddAtom(const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return 0;
    SAtomTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (auto it = t.byName.find(name); it != t.byName.end()) {
        ++t.byAtom[it->second].second;
        return it->second;
    }
    // The range 0xC000 to 0xFFFF has 0x4000 values; stopping at 0x3FFF entries leaves one free, so
    // the search below ends.
    if (t.byAtom.size() >= 0x3FFF)
        return 0;
    while (t.byAtom.count(t.next))
        t.next = t.next == 0xFFFF ? 0xC000 : ATOM(t.next + 1);
    const ATOM atom = t.next;
    // Moving on at once means a freed atom is not handed out again until the counter has gone
    // round, so a stale code is less likely to find another name.
    t.next = t.next == 0xFFFF ? 0xC000 : ATOM(t.next + 1);
    t.byAtom[atom] = {name, 1};
    t.byName[name] = atom;
    return atom;
}

bool GlobalDeleteAtom(ATOM atom)
{
    SAtomTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byAtom.find(atom);
    if (it == t.byAtom.end())
        return false;
    if (--it->second.second <= 0) {
        t.byName.erase(it->second.first);
        t.byAtom.erase(it);
    }
    return true;
}

std::string GlobalGetAtomName(ATOM atom, size_t maxChars)
{
    SAtomTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byAtom.find(atom);
    if (it == t.byAtom.end())
        return {};
    // The name is copied while the lock is held, so the caller's text outlives the atom.
    return it->second.first.substr(0, maxChars);
}

int GlobalAtomRefCount(ATOM atom)
{
    SAtomTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byAtom.find(atom);
    return it == t.byAtom.end() ? 0 : it->second.second;
}
