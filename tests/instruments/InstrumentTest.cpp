// Instrument look-ups with their fall-backs, the instrument array, and the port/channel table
// with its file.
#include "InstrumentsFixture.h"

#include "QRVUtil/StringDictDict.h"
#include "instruments/InstrumentMap.h"
#include "instruments/ResString.h"
#include "song/SeqServices.h"


TEST_F(InstrumentsTest, PatchNotesAndDrumsFallBackInTheirOrder)
{
    CRealNameList* bank0 = MakeList(nlPatch, "Bank 0");
    CRealNameList* anyBank = MakeList(nlPatch, "Any bank");
    CRealNameList* notes0 = MakeList(nlNote, "Notes 0");
    CRealNameList* notesAny = MakeList(nlNote, "Notes any");
    CRealNameList* notes10 = MakeList(nlNote, "Notes 10");
    CInstrument* synth = MakeInstrument("Synth");

    EXPECT_EQ(synth->GetPatchNames(5), GetDefaultPatchNames());
    synth->SetPatchNames(0, bank0);
    synth->SetPatchNames(-1, anyBank);
    EXPECT_EQ(synth->GetPatchNames(0), bank0);
    EXPECT_EQ(synth->GetPatchNames(5), anyBank);
    synth->SetPatchNames(-1, nullptr);
    EXPECT_EQ(synth->GetPatchNames(5), GetDefaultPatchNames());

    synth->SetNoteNames(-1, 10, notes10);
    EXPECT_EQ(synth->GetNoteNames(0, 10), GetDefaultNoteNames());  // (any bank, patch) is no step
    synth->SetNoteNames(0, -1, notes0);
    synth->SetNoteNames(-1, -1, notesAny);
    EXPECT_EQ(synth->GetNoteNames(0, 10), notes0);
    EXPECT_EQ(synth->GetNoteNames(3, 10), notesAny);

    struct Flag { int bank, patch; bool drum; };
    synth->SetDrumPatch(-1, -1, true);
    synth->SetDrumPatch(0, 5, false);
    synth->SetDrumPatch(1, -1, false);
    synth->SetDrumPatch(1, 9, true);
    const Flag cases[] = {{0, 5, false}, {0, 6, true}, {1, 8, false}, {1, 9, true}, {7, 7, true}};
    for (const Flag& c : cases)
        EXPECT_EQ(synth->IsDrumPatch(c.bank, c.patch), c.drum) << c.bank << "," << c.patch;
    CInstrument bare("Bare");
    EXPECT_FALSE(bare.IsDrumPatch(0, 0));
}

TEST_F(InstrumentsTest, KeysPackPatchHighAndBankLow)
{
    EXPECT_EQ(CInstrument::MakeKey(-1, -1), -1);
    EXPECT_EQ(static_cast<uint32_t>(CInstrument::MakeKey(5, -1)), 0xFFFF0005u);
    EXPECT_EQ(CInstrument::MakeKey(0x123, 0x45), 0x00450123);
    EXPECT_EQ(CInstrument::KeyBank(CInstrument::MakeKey(-1, 7)), -1);
    EXPECT_EQ(CInstrument::KeyPatch(CInstrument::MakeKey(-1, 7)), 7);
    EXPECT_EQ(CInstrument::KeyBank(CInstrument::MakeKey(16383, -1)), 16383);
}

TEST_F(InstrumentsTest, ReleaseCloneAndUse)
{
    CRealNameList* patches = MakeList(nlPatch, "Patches");
    CRealNameList* other = MakeList(nlPatch, "Other");
    CRealNameList* controls = MakeList(nlController, "Controls");
    CInstrument* synth = MakeInstrument("Synth");
    synth->SetPatchNames(0, patches);
    synth->SetPatchNames(1, patches);
    synth->SetPatchNames(2, other);
    synth->SetControllerNames(controls);
    synth->SetBankSelMethod(CInstrument::Patch100);
    synth->SetUsesNotesAsControllers(true);
    synth->SetDrumPatch(0, 9, true);
    synth->SetTransient(true);

    EXPECT_TRUE(synth->UsesNameList(patches));
    EXPECT_TRUE(synth->HasPatchListNamed("PATCHES"));
    EXPECT_TRUE(GetInstruments().UsesNameList(controls));

    CInstrument* copy = synth->Clone("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Copy");
    EXPECT_FALSE(copy->IsTransient());
    EXPECT_EQ(copy->GetPatchNames(1), patches);
    EXPECT_EQ(copy->GetControllerNames(), controls);
    EXPECT_EQ(copy->GetBankSelMethod(), 3);
    EXPECT_TRUE(copy->GetUsesNotesAsControllers());
    EXPECT_TRUE(copy->IsDrumPatch(0, 9));

    // Two adjacent entries of the list both go.
    synth->ReleaseNameList(patches);
    EXPECT_EQ(synth->GetBankPatchLists().GetCount(), 1);
    EXPECT_EQ(synth->GetPatchNames(2), other);
    synth->ReleaseNameList(controls);
    EXPECT_EQ(synth->GetControllerNames(), GetDefaultControllerNames());
    EXPECT_EQ(copy->GetPatchNames(0), patches);
    delete copy;
}

TEST_F(InstrumentsTest, InstrumentNamesAreUniqueWithCase)
{
    MakeInstrument("Piano");
    CInstrument* twin = new CInstrument("Piano");
    EXPECT_FALSE(GetInstruments().Add(twin));
    delete twin;
    CInstrument* lower = new CInstrument("piano");
    EXPECT_TRUE(GetInstruments().Add(lower));
    CInstrument* found = nullptr;
    EXPECT_TRUE(GetInstruments().FindByName("piano", found));
    EXPECT_EQ(found, lower);
    EXPECT_EQ(GetInstruments().GetAt(0), GetDefaultInstrument());
    EXPECT_EQ(GetDefaultInstrument()->GetName(), "<default>");
}

TEST_F(InstrumentsTest, AssignmentKeysAndTheDefault)
{
    CInstrument* a = MakeInstrument("A");
    EXPECT_EQ(GetAssignedInstrument(1, 9), GetDefaultInstrument());
    AssignInstrument(1, 9, a);
    EXPECT_EQ(GetAssignedInstrument(1, 9), a);
    EXPECT_EQ(GetAssignments().GetKeyAt(0), 265);
    EXPECT_EQ(AssignmentKey(3, -1), -1);
    EXPECT_EQ(AssignmentKey(0x1000000, 2), 2);
    EXPECT_TRUE(IsInstrumentAssigned(a));

    // Deleting gives the pairs to "<default>"; the entries stay.
    AssignInstrument(2, 0, a);
    AssignInstrument(4, 15, a);
    delete a;
    EXPECT_EQ(GetAssignments().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetAssignments().GetValueAt(i), GetDefaultInstrument());
}

TEST_F(InstrumentsTest, AssignmentFileRoundTrip)
{
    TempDir dir;
    std::string path = dir.File("INSTRMAP.INI");
    CInstrument* a = MakeInstrument("A");
    CInstrument* b = MakeInstrument(std::string(600, 'L').c_str());
    AssignInstrument(1, 9, a);
    AssignInstrument(0, 0, b);
    AssignInstrument(2, 3, GetDefaultInstrument());
    ASSERT_TRUE(WriteInstrumentAssignments(path));
    EXPECT_EQ(Slurp(path), "; Tunemill Instrument Assignments.\n"
                           "; We recommend that you do not edit this file by hand.\n"
                           "0=" + std::string(600, 'L') + "\n"
                           "265=A\n"
                           "515=<default>\n");

    // Read back into a fresh table; a long line still finds its instrument.
    ExitInstruments();
    InitInstruments();
    a = MakeInstrument("A");
    b = MakeInstrument(std::string(600, 'L').c_str());
    AssignInstrument(7, 7, a);
    ASSERT_TRUE(ReadInstrumentAssignments(path));
    EXPECT_EQ(GetAssignedInstrument(1, 9), a);
    EXPECT_EQ(GetAssignedInstrument(0, 0), b);
    EXPECT_EQ(GetAssignedInstrument(2, 3), GetDefaultInstrument());
    EXPECT_EQ(GetAssignedInstrument(7, 7), a);  // entries the file does not name stay
}

TEST_F(InstrumentsTest, AssignmentFileLinesThatChangeNothing)
{
    TempDir dir;
    std::string path = dir.File("map.ini");
    CInstrument* a = MakeInstrument("A");
    Spit(path, "; 265=A\n"
               "no equals sign\n"
               "266=Nobody\n"
               "70000=A\r\n"
               "\n"
               "-1=A");
    ASSERT_TRUE(ReadInstrumentAssignments(path));
    // 70000 keeps its low 16 bits: port 17, channel 112; -1 becomes port 255, channel 255.
    EXPECT_EQ(GetAssignedInstrument(17, 112), a);
    EXPECT_EQ(GetAssignedInstrument(255, 255), a);
    EXPECT_EQ(GetAssignments().GetCount(), 2);
    EXPECT_FALSE(ReadInstrumentAssignments(dir.File("missing.ini")));
}

TEST_F(InstrumentsTest, FailedAssignmentWriteKeepsTheOldFileAndSaysSo)
{
    TempDir dir;
    AssignInstrument(1, 1, MakeInstrument("New"));
    // The rename into place fails when the target is a folder with something in it.
    std::string blocked = dir.File("INSTRMAP.INI");
    std::filesystem::create_directory(blocked);
    Spit(dir.File("INSTRMAP.INI/keep"), "old");
    EXPECT_FALSE(WriteInstrumentAssignments(blocked));
    EXPECT_EQ(Slurp(dir.File("INSTRMAP.INI/keep")), "old");
    EXPECT_FALSE(WriteInstrumentAssignments(dir.File("no/such/folder/INSTRMAP.INI")));
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(InstrumentStrings, BankSelectMethodNamesComeFromTheStringTable)
{
    const char* names[4] = {"Normal", "Controller 0", "Controller 32", "Patch 100.."};
    for (int m = 0; m < 4; ++m)
        EXPECT_STREQ(GetResString(GetResourceModule(), CInstrument::BankSelMethodNameIds[m]), names[m]);
    EXPECT_STREQ(LoadResString(17181), "Cannot open MASTER.INS. No instrument definitions will be available.");
    EXPECT_EQ(GetResourceHandle(), GetResourceModule());
    EXPECT_STREQ(LoadResString(1), "");
}

TEST_F(InstrumentsTest, TheSongModelAsksTheAssignedInstrumentForItsBankSelectMethod)
{
    CInstrument* synth = MakeInstrument("Synth");
    synth->SetBankSelMethod(CInstrument::Controller32);
    synth->SetUsesNotesAsControllers(true);
    AssignInstrument(2, 5, synth);
    GetDefaultInstrument()->SetBankSelMethod(CInstrument::Controller0);
    EXPECT_EQ(CSeqServices::Instruments().GetBankSelectMethod(2, 5), 2);
    EXPECT_EQ(CSeqServices::Instruments().GetBankSelectMethod(2, 6), 1);
    EXPECT_TRUE(CSeqServices::Instruments().UsesNotesAsControllers(2, 5));
    EXPECT_FALSE(CSeqServices::Instruments().UsesNotesAsControllers(2, 6));
    ExitInstruments();
    EXPECT_EQ(CSeqServices::Instruments().GetBankSelectMethod(2, 5), 0);  // the model's own default
    EXPECT_FALSE(CSeqServices::Instruments().UsesNotesAsControllers(2, 5));
}
