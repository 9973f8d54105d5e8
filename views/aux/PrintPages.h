// The printed lines of the lyrics and file information views cut into pages, once per job.
#pragma once

#include <QString>

#include <vector>

// A page takes lines from its top while the next one still ends above bottom (the first page may
// start lower); every page takes one line at least.
inline std::vector<std::vector<QString>> SplitIntoPages(const std::vector<QString>& lines, int firstTop, int top,
                                                        int bottom, int lineHeight)
{
    std::vector<std::vector<QString>> pages(1);
    int y = firstTop;
    for (const QString& line : lines) {
        if (y + lineHeight > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top;
        }
        pages.back().push_back(line);
        y += lineHeight;
    }
    return pages;
}
