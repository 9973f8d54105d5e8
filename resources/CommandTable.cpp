#include "resources/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Kept in ascending id order; FindCommandInfo searches it by halving.
const SCommandInfo kCommands[] = {
    {32777, "La&youts...", ""},
    {32792, "Select All Si&blings", ""},
    {32800, "&Delete...", ""},
    {32835, "&Slide...", ""},
    {32836, "Histor&y...", ""},
    {32844, "&All", ""},
    {32845, "&None", ""},
    {32846, "By &Filter...", ""},
    {32847, "By &Time...", ""},
    {32848, "F&rom = Now", ""},
    {32849, "T&hru = Now", ""},
    {32850, "From = &Start", ""},
    {32851, "Thru = &End", ""},
    {32852, "Crea&te Clips", ""},
    {32865, "&Quantize...", ""},
    {32866, "&Groove Quantize...", ""},
    {32867, "&Interpolate...", ""},
    {32868, "Lengt&h...", ""},
    {32869, "&Retrograde", ""},
    {32870, "Tra&nspose...", ""},
    {32871, "Scale &Velocity...", ""},
    {32872, "Fit to Ti&me...", ""},
    {32873, "&Fit Improvisation", ""},
    {32889, "", "Turn on or off the MIDI activity monitor on the Windows 95 taskbar\nMIDI Activity"},
    {32891, "&Bank/Patch Change...", ""},
    {32897, "Series of &Controllers...", ""},
    {32898, "&Series of Tempos...", ""},
    {32912, "&Search...", ""},
    {32913, "Search Ne&xt\tF3", ""},
    {32915, "&Name...", ""},
    {32916, "&Status", ""},
    {32917, "&Archive", ""},
    {32918, "P&ort...", ""},
    {32919, "&Channel...", ""},
    {32920, "&Key+...", ""},
    {32921, "&Vel+...", ""},
    {32922, "&Time+...", ""},
    {32923, "&Bank...", ""},
    {32924, "Patc&h...", ""},
    {32925, "Volu&me...", ""},
    {32926, "&Pan...", ""},
    {32929, "&Clone...", ""},
    {32930, "&Kill", ""},
    {32931, "&Wipe", ""},
    {32932, "&Sort...", ""},
    {32993, "&Mute", ""},
    {32994, "A&rm", ""},
    {33055, "T&ime/Measures...", ""},
    {57600, "&New\tCtrl+N", "Create a new document\nNew"},
    {57601, "&Open...\tCtrl+O", "Open an existing document\nOpen"},
    {57602, "&Close", "Close the active document\nClose"},
    {57603, "&Save\tCtrl+S", "Save the active document\nSave"},
    {57604, "Save &As...", "Save the active document with a new name\nSave As"},
    {57634, "&Copy\tCtrl+C", ""},
    {57635, "Cu&t\tCtrl+X", ""},
    {57637, "&Paste\tCtrl+V", ""},
    {57643, "&Undo\tCtrl+Z", ""},
    {57644, "&Redo\tCtrl+A", ""},
    {57665, "E&xit", "Quit the application; prompts to save documents\nExit"},
};

} // namespace

const SCommandInfo* GetCommandTable(size_t* count)
{
    if (count)
        *count = std::size(kCommands);
    return kCommands;
}

const SCommandInfo* FindCommandInfo(int id)
{
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                               [](const SCommandInfo& info, int value) { return info.id < value; });
    if (it == std::end(kCommands) || it->id != id)
        return nullptr;
    return &*it;
}
