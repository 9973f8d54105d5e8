// Name look-ups through own texts, BasedOn chains and number fall-backs; the generated lists; the
// sorted arrays; and what deleting a list does to the lists and instruments that used it.
#include "InstrumentsFixture.h"

#include "instruments/GeneratedNameList.h"
#include "instruments/NameTextArena.h"

#include <string>
#include <vector>

namespace {

// Fetches a built-in list from the array of its kind. A missing name fails the expectation, prints
// the name and returns nullptr, which callers here do not check.
CNameList* Generated(ENameListKind kind, const char* name)
{
    CNameList* list = nullptr;
    EXPECT_TRUE(GetNameLists(kind).FindByName(name, list)) << name;
    return list;
}

} // namespace

TEST_F(InstrumentsTest, ItemNamesFallBackThroughBasedOnThenToTheNumber)
{
    CRealNameList* base = MakeList(nlPatch, "Base");
    base->SetItem(3, "Piano");
    base->SetItem(4, "E.Piano");
    CRealNameList* top = MakeList(nlPatch, "Top", base);
    top->SetItem(4, "Rhodes");

    EXPECT_STREQ(top->GetItemName(-1), "---");
    EXPECT_STREQ(top->GetItemName(4), "Rhodes");
    EXPECT_STREQ(top->GetItemName(3), "Piano");
    // Neither list has a text for 7, so the number itself is the last resort.
    EXPECT_STREQ(top->GetItemName(7), "7");
    // LookupItem sees only the list's own texts and answers "" for a gap, while GetItemName(3)
    // above goes on to the base.
    EXPECT_STREQ(top->LookupItem(3), "");
    EXPECT_TRUE(top->HasItem(4));
    EXPECT_FALSE(top->HasItem(3));

    // An empty text removes the list's own entry and the inherited one shows again.
    top->SetItem(4, "");
    EXPECT_FALSE(top->HasItem(4));
    // Item 4 was the only own entry; the two texts of the base do not count.
    EXPECT_FALSE(top->HasItems());
    EXPECT_STREQ(top->GetItemName(4), "E.Piano");
}

TEST_F(InstrumentsTest, BasedOnWalksEightListsAndStopsOnLoops)
{
    // chain[0] asks; chain[1..9] are its BasedOn lists, nine deep.
    std::vector<CRealNameList*> chain;
    // Built from the far end, because a list needs its base when it is made: L9 has none, L8 is
    // based on L9, and so on until L0 stands at chain[0].
    for (int i = 9; i >= 0; --i)
        chain.insert(chain.begin(), MakeList(nlNote, ("L" + std::to_string(i)).c_str(), chain.empty() ? nullptr : chain.front()));
    chain[8]->SetItem(1, "eighth");
    chain[9]->SetItem(2, "ninth");
    EXPECT_STREQ(chain[0]->GetItemName(1), "eighth");
    // The text exists, but chain[9] is nine steps away and the walk ends after eight, so item 2
    // shows as its number.
    EXPECT_STREQ(chain[0]->GetItemName(2), "2");

    // Two lists based on each other: the look-up ends with the number.
    CRealNameList* a = MakeList(nlNote, "A");
    CRealNameList* b = MakeList(nlNote, "B", a);
    // Only a link to the list itself or to a read-only list is refused, so a loop of two can be
    // made, and the look-up has to cope with it.
    a->SetBasedOn(b);
    EXPECT_EQ(a->GetBasedOn(), b);
    EXPECT_STREQ(a->GetItemName(5), "5");
    b->SetItem(5, "from b");
    EXPECT_STREQ(a->GetItemName(5), "from b");

    // A loop that does not pass the first list still ends after eight steps.
    CRealNameList* c = MakeList(nlNote, "C", a);
    EXPECT_STREQ(c->GetItemName(6), "6");
}

TEST_F(InstrumentsTest, SetBasedOnRefusesItselfAndReadOnlyLists)
{
    CRealNameList* list = MakeList(nlPatch, "Mine");
    CRealNameList* other = MakeList(nlPatch, "Other");
    list->SetBasedOn(other);
    // The refusal does not keep the old link: the base was "Other" before this call and is null
    // after it.
    list->SetBasedOn(list);
    EXPECT_EQ(list->GetBasedOn(), nullptr);
    list->SetBasedOn(Generated(nlPatch, "0..127"));
    EXPECT_EQ(list->GetBasedOn(), nullptr);
    list->SetBasedOn(other);
    // Only a matching base is dropped, so the call changes nothing on a list that is based on
    // something else.
    list->DropBasedOn(list);
    EXPECT_EQ(list->GetBasedOn(), other);
    list->DropBasedOn(other);
    EXPECT_EQ(list->GetBasedOn(), nullptr);
}

TEST_F(InstrumentsTest, FindItemRulesOfRealAndGeneratedLists)
{
    CRealNameList* base = MakeList(nlPatch, "GM");
    base->SetItem(3, "Piano");
    base->SetItem(9, "piano");
    CRealNameList* derived = MakeList(nlPatch, "Derived", base);
    CNameList* n127 = Generated(nlPatch, "0..127");
    CNameList* n128 = Generated(nlPatch, "1..128");
    CNameList* n16383 = Generated(nlRpn, "0..16383");
    CNameList* diatonic = Generated(nlNote, "Diatonic");

    struct Case { CNameList* list; const char* text; bool found; int n; };
    // The result is the item's index, not the number shown: in "1..128" the text "1" is item 0 and
    // "128" is item 127, while "0" and "129" lie outside. "0..127" takes leading digits, so "12x"
    // gives 12 and a text without digits gives 0; "0..16383" refuses "12x" but accepts "12 x". Too
    // large a number is not found rather than wrapped round. Pitch texts match in any case, but a
    // natural needs its blank: "c 5" is 60, "C5" is nothing.
    const Case cases[] = {
        {base, "PIANO", true, 3},       // first own text in number order, any case
        {base, "3", false, 0},          // real lists do not find bare numbers
        {derived, "Piano", false, 0},   // nor inherited texts
        {n128, "1", true, 0},           {n128, "0", false, 0},     {n128, "129", false, 0},
        {n128, "128", true, 127},       {n127, "12x", true, 12},   {n127, "  7", true, 7},
        {n127, "Piano", true, 0},       {n127, "-1", false, 0},    {n127, "128", false, 0},
        {n16383, "12x", false, 0},      {n16383, "12 x", true, 12}, {n16383, "16383", true, 16383},
        {n16383, "16384", false, 0},    {n16383, "99999999999999999999", false, 0},
        {diatonic, "c 5", true, 60},    {diatonic, "Eb5", true, 63}, {diatonic, "C5", false, 0},
    };
    for (const Case& c : cases) {
        // -99 is no valid index, so the second check also proves that a failed search leaves n
        // untouched.
        int n = -99;
        EXPECT_EQ(c.list->FindItem(c.text, n), c.found) << c.list->GetName() << " '" << c.text << "'";
        EXPECT_EQ(n, c.found ? c.n : -99) << c.list->GetName() << " '" << c.text << "'";
    }

    // The base scan of a generated list sees what GetItemName shows, inherited texts included.
    struct Probe : CNameList {
        // With LookupItem returning "" for every item, each text the scan meets must come from the
        // base or from the number fall-back. The probe is a local in no array, and it is gone
        // before TearDown deletes its base.
        explicit Probe(CNameList* basedOn) : CNameList("Probe", basedOn) {}
        CNameList* Clone(std::string_view) const override { return nullptr; }
        bool IsReadOnly() const override { return false; }
        int GetCount() const override { return 128; }
        bool SetItem(int, std::string_view) override { return false; }
        void Clear() override {}
        const char* LookupItem(int) const override { return ""; }
    } probe(base);
    int n = -1;
    EXPECT_TRUE(probe.FindItem("piano", n));
    // Items 3 and 9 of the base both match without regard to case; the lower number wins.
    EXPECT_EQ(n, 3);
    // The base has no text at 5, so GetItemName shows "5" and the scan finds that. A real list
    // would not find a bare number.
    EXPECT_TRUE(probe.FindItem("5", n));
    EXPECT_EQ(n, 5);
}

TEST_F(InstrumentsTest, GeneratedListsTextsAndRegistration)
{
    CNameList* n127 = Generated(nlController, "0..127");
    CNameList* n128 = Generated(nlPatch, "1..128");
    CNameList* n16383 = Generated(nlNrpn, "0..16383");
    CNameList* diatonic = Generated(nlNote, "Diatonic");
    // One object serves several kinds, so these checks compare pointers, not names.
    EXPECT_EQ(Generated(nlNote, "0..127"), n127);
    EXPECT_EQ(Generated(nlPatch, "0..127"), n127);
    EXPECT_EQ(Generated(nlRpn, "0..16383"), n16383);

    EXPECT_STREQ(n127->LookupItem(5), "5");
    // Item 0 shows as 1: the text is the index plus one.
    EXPECT_STREQ(n128->LookupItem(0), "1");
    EXPECT_STREQ(n16383->LookupItem(16383), "16383");
    EXPECT_STREQ(diatonic->LookupItem(61), "Db5");
    EXPECT_EQ(n16383->GetCount(), 16384);
    EXPECT_TRUE(diatonic->IsDiatonic());
    EXPECT_FALSE(n127->IsDiatonic());
    for (CNameList* list : {n127, n128, n16383, diatonic}) {
        EXPECT_TRUE(list->IsReadOnly());
        // A read-only list cannot be cloned, so callers of Clone must be ready for nullptr.
        EXPECT_EQ(list->Clone("copy"), nullptr);
        EXPECT_FALSE(list->SetItem(1, "x"));
        EXPECT_EQ(list->GetBasedOn(), nullptr);
    }
    // The spelling depends on the key passed in: pitch 61 is "Db5" in the plain look-up and "C#5"
    // here.
    EXPECT_STREQ(diatonic->GetPitchName(61, IDiatonicString::spellByKey, 2), "C#5");

    // Without a pitch-text maker the pitch list shows numbers.
    InstallPitchTexts(false);
    // The look-up turns empty rather than failing, which lets GetItemName fall through to the
    // number as it does for any gap.
    EXPECT_STREQ(diatonic->LookupItem(61), "");
    EXPECT_STREQ(diatonic->GetItemName(61), "61");
    EXPECT_STREQ(diatonic->GetPitchName(61, IDiatonicString::spellByKey, 0), "61");

    EXPECT_EQ(GetDefaultPatchNames(), n127);
    EXPECT_EQ(GetDefaultNoteNames(), diatonic);
    EXPECT_EQ(GetDefaultControllerNames(), n127);
    EXPECT_EQ(GetDefaultRpnNames(), n16383);
    EXPECT_EQ(GetDefaultNrpnNames(), n16383);

    // Starting again registers nothing twice.
    int patchLists = GetPatchNameLists().GetCount();
    InitGeneratedNameLists();
    EXPECT_EQ(GetPatchNameLists().GetCount(), patchLists);
}

TEST_F(InstrumentsTest, ArraysStaySortedWithoutRegardToCaseAndRefuseEqualNames)
{
    MakeList(nlController, "standard");
    MakeList(nlController, "Alpha");
    MakeList(nlController, "zeta");
    CRealNameList twin(128, "STANDARD");
    // The refusal also matters for lifetime: twin is a local, and the array must not keep a
    // pointer to it.
    EXPECT_FALSE(GetControllerNameLists().AddSorted(&twin));

    std::vector<std::string> names;
    for (int i = 0; i < GetControllerNameLists().GetCount(); ++i)
        names.push_back(GetControllerNameLists().GetAt(i)->GetName());
    // "0..127" was registered before the test added its lists; the others were added as standard,
    // Alpha, zeta and come out in order.
    EXPECT_EQ(names, (std::vector<std::string>{"0..127", "Alpha", "standard", "zeta"}));

    CNameList* found = nullptr;
    EXPECT_TRUE(GetControllerNameLists().FindByName("ZETA", found));
    EXPECT_EQ(found->GetName(), "zeta");
    // The whole name has to match; a leading part is not enough.
    EXPECT_FALSE(GetControllerNameLists().FindByName("zet", found));
}

TEST_F(InstrumentsTest, NamesAreCleanedForTheFile)
{
    struct Case { const char* in; const char* out; };
    // Equals sign, semicolon and double quote turn into look-alikes, blanks, tabs and line ends
    // are cut from both ends, and a line break inside becomes one blank. A name of blanks alone
    // ends up empty.
    const Case cases[] = {
        {"  Piano  ", "Piano"}, {"a=b;c\"d", "a-b,c'd"}, {"\tTabs\t", "Tabs"}, {"   ", ""}, {"", ""},
        {"two\nlines\r\n", "two lines"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanName(c.in), c.out) << c.in;
    // The constructor and SetName both clean the name, so GetName returns the cleaned form.
    CRealNameList list(128, " x=y ");
    EXPECT_EQ(list.GetName(), "x-y");
    list.SetName("a;b");
    EXPECT_EQ(list.GetName(), "a,b");
}

TEST_F(InstrumentsTest, IterationCloneAndClear)
{
    CRealNameList* list = MakeList(nlRpn, "Rpn");
    list->SetItem(16383, "last");
    list->SetItem(0, "first");
    // The size does not limit what can be stored: 20000 is past 16384 items, yet the entry is kept
    // and visited below.
    list->SetItem(20000, "beyond the size");
    // -1 starts the walk. NextItem moves pos itself and goes by number, not by the order in which
    // the texts were set.
    int pos = -1, n = 0;
    const char* text = nullptr;
    std::vector<int> seen;
    while (list->NextItem(pos, n, text))
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<int>{0, 16383, 20000}));
    pos = -2;
    EXPECT_FALSE(list->NextItem(pos, n, text));

    CNameList* copy = list->Clone("Rpn copy");
    ASSERT_NE(copy, nullptr);
    // GetCount gives the size of the list, 16384, not the three entries it holds.
    EXPECT_EQ(copy->GetCount(), 16384);
    EXPECT_STREQ(copy->LookupItem(16383), "last");
    list->Clear();
    EXPECT_FALSE(list->HasItems());
    // Clearing the source leaves the copy's texts readable, so the two do not share storage that
    // Clear empties.
    EXPECT_STREQ(copy->LookupItem(0), "first");
    delete copy;
}

TEST_F(InstrumentsTest, LongTextsAreStoredWhole)
{
    CRealNameList* list = MakeList(nlPatch, "Long");
    std::string huge(20000, 'x');
    // A text exactly as long as a page needs one character more with its end mark, so it does not
    // fit in one page.
    std::string page(CNameTextArena::PageSize, 'y');
    ASSERT_TRUE(list->SetItem(1, huge));
    ASSERT_TRUE(list->SetItem(2, page));
    // Pushes 400,000 characters through one item; the texts of items 1 and 2 must survive that
    // unchanged. The last round has i = 1999, and 1999 % 26 is 23, so item 3 ends as 200 times
    // 'x'.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(list->SetItem(3, std::string(200, static_cast<char>('a' + i % 26))));
    EXPECT_EQ(list->LookupItem(1), huge);
    EXPECT_EQ(list->LookupItem(2), page);
    EXPECT_EQ(std::string(list->LookupItem(3)), std::string(200, static_cast<char>('a' + 1999 % 26)));
}

TEST_F(InstrumentsTest, DeletingAListReleasesItEverywhere)
{
    CRealNameList* shared = MakeList(nlController, "Shared");
    CRealNameList* one = MakeList(nlController, "One", shared);
    CRealNameList* two = MakeList(nlController, "Two", shared);
    CRealNameList* patches = MakeList(nlPatch, "Patches");
    CInstrument* synth = MakeInstrument("Synth");
    synth->SetControllerNames(shared);
    synth->SetPatchNames(0, patches);
    synth->SetPatchNames(1, patches);
    synth->SetPatchNames(-1, patches);
    // Taken before the deletion, to show that the instrument falls back to the same default as
    // before.
    CNameList* defaultControllers = GetDefaultControllerNames();

    delete shared;
    EXPECT_EQ(one->GetBasedOn(), nullptr);
    EXPECT_EQ(two->GetBasedOn(), nullptr);
    EXPECT_EQ(synth->GetControllerNames(), defaultControllers);
    CNameList* found = nullptr;
    EXPECT_FALSE(GetControllerNameLists().FindByName("Shared", found));

    delete patches;
    // All three entries go, banks 0 and 1 and the any-bank entry -1, so nothing is left between
    // bank 0 and the default list.
    EXPECT_EQ(synth->GetBankPatchLists().GetCount(), 0);
    EXPECT_EQ(synth->GetPatchNames(0), GetDefaultPatchNames());

    // Even a default list can go: everything falls back to the generated list of its kind.
    CRealNameList* standard = MakeList(nlController, "Standard");
    // The default instrument takes on the new list too, as the next check shows.
    SetDefaultControllerNames(standard);
    EXPECT_EQ(GetDefaultInstrument()->GetControllerNames(), standard);
    delete standard;
    EXPECT_EQ(GetDefaultControllerNames(), Generated(nlController, "0..127"));
    EXPECT_EQ(GetDefaultInstrument()->GetControllerNames(), GetDefaultControllerNames());
    // The instrument lost its own controller list with "Shared", so it follows whatever the
    // default is now.
    EXPECT_EQ(synth->GetControllerNames(), GetDefaultControllerNames());
}
