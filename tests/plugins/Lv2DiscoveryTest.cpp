// Discovery of the installed free plug-ins: the audio list against lilv's own command-line tools,
// the cap of 255 entries with the number left out, the families in the popup, and the MIDI list.
#include "PlugInFixture.h"

#include "plugins/AudFxFactory.h"
#include "plugins/PlugInClassId.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using plugtest::PlugInFixture;

// What lv2info tells of a plug-in: its name, audio inputs and outputs, required features.
struct SInfo {
    std::string name;
    int audioIns = 0, audioOuts = 0;
    std::vector<std::string> required;
};

// Gives a map keyed by URI, parsed line by line. The state carries over between lines: the URI
// being read, the last label seen, and whether the line lies inside a port.
std::map<std::string, SInfo> Lv2Info(const std::string& lv2Path)
{
    // lv2info for every plug-in lv2ls names, four at a time, each into its own file, then read
    // in lv2ls's order with an end mark after each.
    const std::string out = lv2Path + "-info";
    // A sibling of the plug-in folder rather than a folder inside it, so the tools' output never
    // lands on LV2_PATH.
    std::filesystem::create_directories(out);
    // nl puts a number before each URI, and xargs hands both to sh, where the number becomes $0
    // and the URI $1. The number names the output file, so four parallel runs neither mix their
    // text nor lose the order.
    ShellOutput("export LV2_PATH=\"" + lv2Path + "\"; lv2ls | nl -ba | xargs -P 4 -L 1 sh -c 'lv2info \"$1\" > \"" + out +
                "/$0\"'");
    // The numeric sort puts file 10 after 9, not after 1.
    const std::string script = "for f in $(ls " + out + " | sort -n); do cat " + out + "/$f; echo '@@END'; done";
    std::map<std::string, SInfo> all;
    std::istringstream lines(ShellOutput(script));
    std::string uri, label;
    SInfo info;
    bool inPort = false, audio = false, input = false, output = false;
    // A port's types come on separate lines, so it can be counted only once all are read: at the
    // next port's heading, or at the end mark for the last port. An audio port that is neither
    // input nor output adds nothing.
    auto endPort = [&] {
        if (inPort && audio)
            (input ? info.audioIns : info.audioOuts) += (input || output) ? 1 : 0;
        inPort = audio = input = output = false;
    };
    for (std::string line; std::getline(lines, line);) {
        if (line == "@@END") {
            endPort();
            all[uri] = info;
            // An empty URI makes the next line be taken as the next plug-in's URI.
            uri.clear();
            info = {};
            continue;
        }
        if (uri.empty()) {
            uri = line;
            continue;
        }
        const auto colon = line.find(':');
        std::string text = line;
        if (line.rfind("\tPort ", 0) == 0) {
            endPort();
            inPort = true;
            continue;
        }
        if (colon != std::string::npos && line.find_first_not_of('\t') < colon && line.find("http") > colon &&
            line.find("file:") > colon && line.find("mailto:") > colon) {
            label = line.substr(line.find_first_not_of('\t'), colon - line.find_first_not_of('\t'));
            text = line.substr(colon + 1);
        }
        const auto b = text.find_first_not_of(" \t");
        text = b == std::string::npos ? "" : text.substr(b);
        if (inPort && label == "Type") {
            // Or-ed in, because one port lists several types and a later line must not clear an
            // earlier match.
            audio |= text == "http://lv2plug.in/ns/lv2core#AudioPort";
            input |= text == "http://lv2plug.in/ns/lv2core#InputPort";
            output |= text == "http://lv2plug.in/ns/lv2core#OutputPort";
        } else if (!inPort && label == "Name" && info.name.empty()) {
            // Ports have a Name too, so only the first one outside a port counts as the plug-in's.
            info.name = text;
        } else if (!inPort && label == "Required Features" && !text.empty()) {
            // Continuation lines keep this label, so each further feature is added as its own
            // entry.
            info.required.push_back(text);
        }
    }
    return all;
}

// Works on its own copy and keeps duplicates, so two plug-ins sharing a name must appear twice on
// both sides of a comparison.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(PlugInFixture, TheAudioListIsWhatLilvsToolsFindWithAudioInAndOut)
{
    if (!UsePackages({"swh-lv2", "x42-plugins", "mda-lv2"}))
        GTEST_SKIP() << "the free LV2 plug-ins are not installed (scripts/deps)";
    const auto info = Lv2Info(lv2->Folder());
    // Guards the comparisons below against a failed or empty tool run.
    ASSERT_GT(info.size(), 100u);
    const auto& supported = CLv2World::SupportedFeatures();
    std::vector<std::string> expected, unmet;
    for (const auto& [uri, i] : info) {
        if (i.audioIns == 0 || i.audioOuts == 0)
            continue;
        // A plug-in that requires nothing passes, as all_of is true for an empty list.
        const bool ok = std::all_of(i.required.begin(), i.required.end(), [&](const std::string& f) {
            return std::find(supported.begin(), supported.end(), f) != supported.end();
        });
        (ok ? expected : unmet).push_back(i.name);
    }
    // The plug-ins left out for a feature the host does not offer, by name.
    std::vector<std::string> ourUnmet;
    for (const SLv2PlugInInfo& p : CLv2World::Get().GetAudioPlugIns())
        if (!p.Usable())
            ourUnmet.push_back(p.name);
    EXPECT_EQ(Sorted(ourUnmet), Sorted(unmet));
    std::cout << "left out for unmet features: " << unmet.size() << "\n";
    for (const std::string& n : unmet)
        std::cout << "  " << n << "\n";

    CAudioPlugInManager& m = CAudioPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    std::vector<std::string> ours;
    for (int i = 0; i < m.GetCount(); ++i) {
        const CPlugIn* e = m.GetEntry(i);
        EXPECT_TRUE(e->offline && e->realTime) << e->GetGroupName();
        const SLv2PlugInInfo* p = CLv2World::Get().Find(e->GetClassId());
        // Stops here on null, since the next line reads through the pointer.
        ASSERT_NE(p, nullptr);
        ours.push_back(p->name);
    }
    // Below the cap nothing may be cut, which is why the left-out count must be 0 and the lists
    // can match in full.
    EXPECT_LT(expected.size(), 255u);
    EXPECT_EQ(m.GetLeftOutCount(), 0);
    EXPECT_EQ(Sorted(ours), Sorted(expected));
    EXPECT_EQ(AudGetFxFactory()->GetCount(), static_cast<int>(expected.size()));

    // mda-lv2's plug-ins are one family, "MDA", holding every one of them.
    const SPlugInMenuModel model = m.BuildMenuModel(false);
    auto mda = std::find_if(model.families.begin(), model.families.end(), [](const auto& f) { return f.title == "MDA"; });
    ASSERT_NE(mda, model.families.end());
    // The expected size comes from the names beginning with "MDA ", while the item looked for
    // below shows without that prefix and with dots added: "Detune...".
    const size_t mdaCount = std::count_if(expected.begin(), expected.end(), [](const std::string& n) { return n.rfind("MDA ", 0) == 0; });
    EXPECT_EQ(mda->items.size(), mdaCount);
    EXPECT_TRUE(std::any_of(mda->items.begin(), mda->items.end(), [](const auto& i) { return i.text == "Detune..."; }));
    m.Destroy();
}

TEST_F(PlugInFixture, WithMorePlugInsTheListStopsAt255AndCountsTheRest)
{
    if (!UsePackages({"swh-lv2", "x42-plugins", "mda-lv2", "lsp-plugins-lv2"}))
        GTEST_SKIP() << "the free LV2 plug-ins are not installed (scripts/deps)";
    int usable = 0;
    for (const SLv2PlugInInfo& p : CLv2World::Get().GetAudioPlugIns())
        usable += p.Usable() ? 1 : 0;
    // The cap shows only with more than 255 usable plug-ins; 300, for example, would give 255
    // entries and 45 left out.
    ASSERT_GT(usable, 255);
    CAudioPlugInManager& m = CAudioPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    EXPECT_EQ(m.GetCount(), 255);
    EXPECT_EQ(m.GetLeftOutCount(), usable - 255);
    const SPlugInMenuModel model = m.BuildMenuModel(true);
    // Both grouped and single items carry command ids, so the highest is sought over the two
    // lists.
    int highest = 0;
    for (const auto& f : model.families)
        for (const auto& i : f.items)
            highest = std::max(highest, i.id);
    for (const auto& i : model.singles)
        highest = std::max(highest, i.id);
    EXPECT_LE(highest, 57342);
    m.Destroy();
}

TEST_F(PlugInFixture, TheMidiListIsTheRegistrysClasses)
{
    CMidiPlugInManager& m = CMidiPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    std::vector<std::string> names;
    for (int i = 0; i < m.GetCount(); ++i) {
        names.push_back(m.GetEntry(i)->GetGroupName());
        EXPECT_TRUE(m.GetEntry(i)->offline && m.GetEntry(i)->realTime);
        EXPECT_EQ(m.GetEntry(i)->GetCreateAs(), CPlugIn::createMidiFilter);
    }
    // Compared unsorted, so the order is checked as well; other tests pick entries by these
    // positions.
    EXPECT_EQ(names, (std::vector<std::string>{"Octave Up", "Refuse", "Start Marker", "Stretch"}));
    EXPECT_EQ(m.FirstCommandId(), 56832);
    EXPECT_TRUE(m.UpdateCommandUI(56832, true));
    m.Destroy();
}

}  // namespace
