// The store that holds the texts of every real name list: 8-KB pages, freed all at once when the
// last real list goes, so that thousands of short names cost no heap block each.
#pragma once

#include <cstddef>

class CNameTextArena {
public:
    static constexpr size_t PageSize = 8192;

    // A real list joins or leaves; the last one to leave frees every page.
    static void AddUser();
    static void ReleaseUser();

    // A copy of text (len bytes) with a terminator, or null when memory runs out. A text too long
    // for a page gets a page of its own.
    static char* Store(const char* text, size_t len);

    // Pages held now (for tests and benchmarks).
    static size_t GetPageCount();
};
