// Definition files: the writer's exact bytes, write-read-write identity, the reader's rules for
// odd and broken lines, listing, import and export, and saves that never lose the old file.
#include "InstrumentsFixture.h"

#include "instruments/InstrumentDefinitions.h"
#include "instruments/InstrumentMap.h"
#include "platform/sys/AppPaths.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The leading line break closes off whatever came before, so a file's first byte is a line break
// too. The dashed line starts with ";", which the reader skips as a comment.
const std::string kSeparator = "\n; " + std::string(70, '-') + "\n\n";

// Ends in a blank line, and each title in the expected texts adds its own line break in front, so
// two blank lines stand between a section line and its first title. Without titles this is the
// complete text of an empty section.
std::string Section(const char* name) { return kSeparator + "." + name + "\n\n"; }

// Turns the lookup's found flag and out parameter into one pointer, null when no list of that kind
// has the name, so a test can compare it directly. The same name may exist under several kinds, as
// "Standard" does for controllers and RPNs.
CNameList* Find(ENameListKind kind, const char* name)
{
    CNameList* list = nullptr;
    return GetNameLists(kind).FindByName(name, list) ? list : nullptr;
}

CInstrument* FindInstrument(const char* name)
{
    CInstrument* instrument = nullptr;
    return GetInstruments().FindByName(name, instrument) ? instrument : nullptr;
}

} // namespace

// Tests build lists and instruments in the program's global tables, or fill them from text or a
// file in the temporary folder, then compare table contents or exact bytes. A round trip runs in
// the order write, Restart, read, format; without the Restart the second text could come from
// objects still in memory instead of from the file.
class DefinitionFileTest : public InstrumentsTest {
protected:
    // Deletes every list and instrument and starts again, as a new run of the program would.
    void Restart()
    {
        // The order matters: the old tables are cleared before the fixture sets up fresh ones.
        // Pointers to lists and instruments taken earlier must not be used afterwards, so tests
        // look them up again by name.
        TearDown();
        SetUp();
    }

    // Feeds the reader from memory, with no file involved. The string carries its own length, so a
    // text may contain NUL bytes.
    void ReadText(const std::string& text) { ReadInstrumentDefinitionsText(text); }

    // Belongs to the test object and not to the tables, so files written here survive Restart and
    // can be read back.
    TempDir dir;
};

// Builds one example of each thing the writer has to handle, compares the file with a hand-written
// text, then reads it into empty tables and formats again. Equal text the second time shows that
// nothing written is lost or changed by reading.
TEST_F(DefinitionFileTest, WriterBytesAndWriteReadWriteIdentity)
{
    CRealNameList* gm = MakeList(nlPatch, "General MIDI");
    gm->SetItem(0, "Acoustic Grand Piano");
    gm->SetItem(127, "Gunshot");
    // One past 127, the last patch number written; the expected text has no line for it.
    gm->SetItem(128, "never written");
    // A raw line break would split the entry, and its second half would read back as a BasedOn
    // line. The writer turns each break into a blank, giving "64=Sustain BasedOn=injected " with a
    // blank at the end.
    gm->SetItem(64, "Sustain\nBasedOn=injected\r");
    CRealNameList* variation = MakeList(nlPatch, "GM Variation", gm);
    // Text after "=" is taken as it stands, so the blank has to survive both writing and reading.
    variation->SetItem(1, " leading blank kept");
    CRealNameList* drums = MakeList(nlNote, "Drums");
    drums->SetItem(36, "Kick");
    CRealNameList* standard = MakeList(nlController, "Standard");
    standard->SetItem(7, "Volume");
    CRealNameList* synthControls = MakeList(nlController, "Synth Controls", standard);
    synthControls->SetItem(74, "Cutoff");
    CRealNameList* rpn = MakeList(nlRpn, "Standard");
    rpn->SetItem(0, "Pitch Bend Range");
    CRealNameList* nrpn = MakeList(nlNrpn, "Synth NRPN");
    // 16383 is 128 * 128 - 1, the highest 14-bit number, so NRPN lists are not cut off at 127 as
    // patch lists are.
    nrpn->SetItem(16383, "Top");
    // Transient lists are left out of the file, as is the transient instrument further down.
    MakeList(nlPatch, "Transient")->SetTransient(true);
    SetDefaultPatchNames(gm);
    SetDefaultControllerNames(standard);
    SetDefaultRpnNames(rpn);

    CInstrument* synth = MakeInstrument("Synth");
    synth->SetBankSelMethod(3);
    synth->SetUsesNotesAsControllers(true);
    synth->SetControllerNames(synthControls);
    synth->SetNrpnNames(nrpn);
    // -1 stands for any bank and is written as "*". It is set before bank 1 here but comes after
    // it in the file, so the specific entry precedes the wildcard whatever the order of the calls.
    synth->SetPatchNames(-1, gm);
    synth->SetPatchNames(1, variation);
    synth->SetNoteNames(0, -1, drums);
    synth->SetNoteNames(-1, -1, drums);
    synth->SetDrumPatch(0, -1, true);
    // A false drum flag produces no line: the expected text has "Drum[0,*]=1" and nothing for bank
    // 1, patch 5.
    synth->SetDrumPatch(1, 5, false);
    MakeInstrument("Plain");
    MakeInstrument("SoundFont Device")->SetTransient(true);

    // Sections come in a fixed order, with lists and instruments inside them in the order they
    // were made. "Plain" has a title and nothing else, because settings left at their defaults are
    // not written.
    const std::string expected =
        Section("Patch Names") +
        "\n[General MIDI]\n0=Acoustic Grand Piano\n64=Sustain BasedOn=injected \n127=Gunshot\n"
        "\n[GM Variation]\nBasedOn=General MIDI\n1= leading blank kept\n" +
        Section("Note Names") + "\n[Drums]\n36=Kick\n" +
        Section("Controller Names") + "\n[Standard]\n7=Volume\n" +
        "\n[Synth Controls]\nBasedOn=Standard\n74=Cutoff\n" +
        Section("RPN Names") + "\n[Standard]\n0=Pitch Bend Range\n" +
        Section("NRPN Names") + "\n[Synth NRPN]\n16383=Top\n" +
        Section("Instrument Definitions") +
        "\n[Synth]\nBankSelMethod=3\nUsesNotesAsControllers=1\nControl=Synth Controls\nNRPN=Synth NRPN\n"
        "Patch[1]=GM Variation\nPatch[*]=General MIDI\n"
        "Key[0,*]=Drums\nKey[*,*]=Drums\n"
        "Drum[0,*]=1\n"
        "\n[Plain]\n";
    std::string path = dir.File("MASTER.INS");
    ASSERT_TRUE(WriteInstrumentDefinitions(path));
    ASSERT_EQ(Slurp(path), expected);

    Restart();
    ASSERT_TRUE(ReadInstrumentDefinitions(path));
    // The file has no line that marks a default. Reading picks the defaults by list name: "General
    // MIDI" for patches, "Standard" for controllers and RPNs.
    EXPECT_EQ(GetDefaultPatchNames()->GetName(), "General MIDI");
    EXPECT_EQ(GetDefaultControllerNames()->GetName(), "Standard");
    EXPECT_EQ(GetDefaultRpnNames()->GetName(), "Standard");
    EXPECT_EQ(GetDefaultInstrument()->GetControllerNames(), GetDefaultControllerNames());
    CInstrument* read = FindInstrument("Synth");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsDrumPatch(0, 3));
    // "GM Variation" stores just entry 1, so the name for 0 has to come through its BasedOn link,
    // which the reader must have restored.
    EXPECT_STREQ(read->GetPatchNames(1)->GetItemName(0), "Acoustic Grand Piano");
    EXPECT_EQ(FormatInstrumentDefinitions(), expected);
}

// One text holds many small rules, and the checks below take them in roughly the same order.
// Sections and titles depend on what precedes them, so moving a line can change which list or
// instrument it applies to.
TEST_F(DefinitionFileTest, ReaderRulesForKeysTitlesAndBasedOn)
{
    // Made before reading, so that "[existing]" in the text meets a list that already has content
    // under a differently cased name.
    MakeList(nlController, "Existing")->SetItem(1, "old");
    ReadText("before any section\n"
             ".Patch Names\n"
             "ignored before the first title\n"
             "[General MIDI]\n"
             "0=Piano\n"
             "0=Grand Piano\n"
             "1=\n"
             "2=Bright\n"
             "[No BasedOn]\n"
             "BasedOn=Nowhere\n"
             "[Read Only]\n"
             "BasedOn=0..127\n"
             "[Itself]\n"
             "BasedOn=Itself\n"
             "[Forward]\n"
             "basedon=Later\n"
             "BasedOn=General MIDI\n"
             "[Later]\n"
             "5=Five\n"
             "[Broken\n"
             "6=Six goes to Later\n"
             "[0..127]\n"
             "7=never stored\n"
             ".Unknown Section\n"
             "[Skipped]\n"
             "1=x\n"
             ".Controller Names\n"
             "[existing]\n"
             "2=new\n"
             ".Note Names\n"
             "[Drums]\n"
             "36=Kick\n"
             ".instrument definitions\n"
             "[Synth]\n"
             "Patch[*]=general midi\n"
             "Patch[3=General MIDI\n"
             "Patch[4] =General MIDI\n"
             "Key[0,*]=Drums\n"
             "Drum[0,*]=y\n"
             "Drum[1,*]=no\n"
             "BankSelMethod=4\n"
             "  Control=Existing\n"
             "RPN =Nowhere\n"
             "NRPN=Nowhere\n"
             "; a comment\n"
             "Unknown=1\n"
             "UsesNotesAsControllers=7\n"
             "[Second]\n"
             "BankSelMethod=3\n");

    CNameList* gm = Find(nlPatch, "General MIDI");
    ASSERT_NE(gm, nullptr);
    // The later of two lines for the same number wins, and "1=" with no text makes no entry.
    EXPECT_STREQ(gm->LookupItem(0), "Grand Piano");
    EXPECT_FALSE(gm->HasItem(1));
    EXPECT_EQ(GetDefaultPatchNames(), gm);
    // A base that is unknown, is the built-in "0..127", or is the list itself leaves the list
    // without a base. A list based on itself would send a lookup round in a circle.
    EXPECT_EQ(Find(nlPatch, "No BasedOn")->GetBasedOn(), nullptr);
    EXPECT_EQ(Find(nlPatch, "Read Only")->GetBasedOn(), nullptr);
    EXPECT_EQ(Find(nlPatch, "Itself")->GetBasedOn(), nullptr);
    // "Later" is defined further down than the line that names it, so a base need not exist yet
    // when its line is read. The key's case does not matter, and the second BasedOn line does not
    // displace this result.
    EXPECT_EQ(Find(nlPatch, "Forward")->GetBasedOn(), Find(nlPatch, "Later"));
    // "[Broken" lacks its closing bracket and so is no title; the entry after it still belongs to
    // the list before.
    EXPECT_STREQ(Find(nlPatch, "Later")->LookupItem(6), "Six goes to Later");
    EXPECT_EQ(Find(nlPatch, "Skipped"), nullptr);
    // The built-in list does not take entries from a file: item 7 still shows its own number, not
    // "never stored".
    EXPECT_STREQ(Find(nlPatch, "0..127")->GetItemName(7), "7");
    CNameList* existing = Find(nlController, "Existing");
    // Reading a title that matches an existing list empties that list first, so entry 1 is gone
    // and entry 2 is in.
    EXPECT_FALSE(existing->HasItem(1));
    EXPECT_STREQ(existing->LookupItem(2), "new");

    CInstrument* synth = FindInstrument("Synth");
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->GetPatchNames(9), gm);
    // Just "Patch[*]" counts. "Patch[3" has no closing bracket and "Patch[4] " has a blank before
    // "=", so neither adds a bank.
    EXPECT_EQ(synth->GetBankPatchLists().GetCount(), 1);
    EXPECT_EQ(synth->GetNoteNames(0, 33), Find(nlNote, "Drums"));
    EXPECT_TRUE(synth->IsDrumPatch(0, 33));
    EXPECT_FALSE(synth->IsDrumPatch(1, 33));
    // 4 is out of range and leaves 0, while the 3 given to "Second" below is accepted.
    EXPECT_EQ(synth->GetBankSelMethod(), 0);
    // Blanks before a key are skipped, as in "  Control=Existing". An unknown list name, as for
    // RPN, leaves the default in place.
    EXPECT_EQ(synth->GetControllerNames(), existing);
    EXPECT_EQ(synth->GetRpnNames(), GetDefaultRpnNames());
    // 7 reads as true: the flag accepts a nonzero number other than 1.
    EXPECT_TRUE(synth->GetUsesNotesAsControllers());
    EXPECT_EQ(FindInstrument("Second")->GetBankSelMethod(), 3);
}

// Lists are refilled in place while instruments are replaced. An instrument that is not in the
// file may point to a list, so the list object has to stay the same.
TEST_F(DefinitionFileTest, ReReadingRefillsListsAndReplacesInstruments)
{
    ReadText(".Patch Names\n[Bank]\n1=One\n2=Two\n"
             ".Instrument Definitions\n[Synth]\nPatch[0]=Bank\n");
    CNameList* bank = Find(nlPatch, "Bank");
    CInstrument* user = MakeInstrument("User");
    user->SetPatchNames(0, bank);
    AssignInstrument(1, 2, FindInstrument("Synth"));
    AssignInstrument(1, 3, user);

    ReadText(".Patch Names\n[bank]\n3=Three\n"
             ".Instrument Definitions\n[Synth]\nBankSelMethod=2\n[<default>]\nBankSelMethod=1\n");
    EXPECT_EQ(Find(nlPatch, "Bank"), bank);
    EXPECT_FALSE(bank->HasItem(1));
    EXPECT_STREQ(bank->LookupItem(3), "Three");
    EXPECT_EQ(user->GetPatchNames(0), bank);
    // The new "Synth" has none of the old one's pairs until the map is read again.
    EXPECT_EQ(GetAssignedInstrument(1, 2), GetDefaultInstrument());
    EXPECT_EQ(FindInstrument("Synth")->GetBankSelMethod(), 2);
    EXPECT_EQ(GetAssignedInstrument(1, 3), user);
    // The "[<default>]" block asks for method 1, but the built-in default instrument keeps 0.
    EXPECT_EQ(GetDefaultInstrument()->GetBankSelMethod(), 0);
    // The default instrument, "User" and the new "Synth": neither the old "Synth" nor a second
    // default remains.
    EXPECT_EQ(GetInstruments().GetCount(), 3);
}

TEST_F(DefinitionFileTest, EndsOfFilesAndBrokenLines)
{
    // A file that ends right after a section line, with or without its line break.
    ReadText(".Patch Names\n");
    ReadText(".Patch Names");
    ReadText("");
    // Most of these lines need only be survived, but "[]" is a complete title and creates an
    // instrument with an empty name.
    ReadText("\n\n[\n]\n=\n.\n.Instrument Definitions\n[]\nPatch[\nKey[1,\nDrum[*,*]\nBasedOn\n");
    EXPECT_NE(FindInstrument(""), nullptr);

    // Windows line breaks, a NUL byte and a line far longer than any buffer.
    std::string longText(5000, 'n');
    std::string text = ".Patch Names\r\n[Crlf]\r\n1=One\r\n2=" + longText + "\r\n3=a";
    // Added as a single char because a NUL inside a string literal would end the text there. Entry
    // 3 becomes "a", NUL, "b" and is expected to read as "a".
    text += '\0';
    text += "b\r\n4=";
    text += '\0';
    text += "hidden\r\n";
    ReadText(text);
    CNameList* crlf = Find(nlPatch, "Crlf");
    ASSERT_NE(crlf, nullptr);
    EXPECT_STREQ(crlf->LookupItem(1), "One");
    EXPECT_EQ(crlf->LookupItem(2), longText);
    EXPECT_STREQ(crlf->LookupItem(3), "a");
    EXPECT_FALSE(crlf->HasItem(4));  // an entry that is empty as a C string is no entry

    // A huge entry number or bank is held, not overflowed.
    ReadText(".Patch Names\n[Big]\n99999999999999999999=x\n"
             ".Instrument Definitions\n[Big]\nPatch[99999999999999999999]=Big\nBankSelMethod=99999999999999999999\n");
    // The number is held at 2147483647, the largest 32-bit int. The same treatment puts the bank
    // select method out of range, so it falls back to 0.
    EXPECT_TRUE(Find(nlPatch, "Big")->HasItem(2147483647));
    EXPECT_EQ(FindInstrument("Big")->GetBankSelMethod(), 0);

    EXPECT_FALSE(ReadInstrumentDefinitions(dir.File("missing.ins")));
}

TEST_F(DefinitionFileTest, OlderFilesInWindows1252AreReadAsUtf8)
{
    std::string old = dir.File("old.ins");
    // The bytes e4, fc and e9 are ä, ü and é in Windows-1252. Each is followed here by a plain
    // ASCII character, which makes the text invalid as UTF-8 and so tells the two encodings apart.
    Spit(old, ".Patch Names\n[Br\xe4ss]\n0=Fl\xfcgelhorn\n.Instrument Definitions\n[Caf\xe9]\nPatch[0]=Br\xe4ss\n");
    ASSERT_TRUE(ReadInstrumentDefinitions(old));
    CNameList* brass = Find(nlPatch, "Bräss");
    ASSERT_NE(brass, nullptr);
    EXPECT_STREQ(brass->LookupItem(0), "Flügelhorn");
    ASSERT_NE(FindInstrument("Café"), nullptr);
    EXPECT_EQ(FindInstrument("Café")->GetPatchNames(0), brass);

    // Written back as UTF-8, which reads back unchanged.
    std::string path = dir.File("new.ins");
    ASSERT_TRUE(WriteInstrumentDefinitions(path));
    std::string written = Slurp(path);
    EXPECT_NE(written.find("0=Flügelhorn\n"), std::string::npos);
    Restart();
    ASSERT_TRUE(ReadInstrumentDefinitions(path));
    EXPECT_EQ(FormatInstrumentDefinitions(), written);

    // 265 is 1 * 256 + 9, the pair (1, 9) asked for below. The map file needs the same conversion,
    // or its name would not match the UTF-8 name of the instrument.
    Spit(dir.File("map.ini"), "265=Caf\xe9\n");
    ASSERT_TRUE(ReadInstrumentAssignments(dir.File("map.ini")));
    EXPECT_EQ(GetAssignedInstrument(1, 9), FindInstrument("Café"));
}

// Listing reports the titles of instrument blocks, import brings in a chosen instrument with the
// lists it needs, and export writes one instrument with the lists it uses.
TEST_F(DefinitionFileTest, ListImportAndExport)
{
    std::string source = dir.File("source.ins");
    Spit(source, ".Patch Names\n[General MIDI]\n0=Piano\n[Synth Bank]\n0=Saw\n[Unused]\n0=No\n"
                 ".Note Names\n[Synth Drums]\n36=Kick\n"
                 ".Controller Names\n[Standard]\n7=Volume\n[Synth CC]\n74=Cutoff\n"
                 ".Instrument Definitions\n[Synth]\nPatch[0]=Synth Bank\nKey[0,5]=Synth Drums\nControl=Synth CC\n"
                 "[Other]\nPatch[0]=Unused\n[Synth]\n"
                 ".Patch Names\n[Not An Instrument]\n");
    std::vector<std::string> names;
    ASSERT_TRUE(ListFileInstruments(source, names));
    // Repeated titles are listed each time, in file order. The title under the second ".Patch
    // Names" is left out, since the section and not the position in the file decides what is an
    // instrument.
    EXPECT_EQ(names, (std::vector<std::string>{"Synth", "Other", "Synth"}));
    EXPECT_FALSE(ListFileInstruments(dir.File("missing.ins"), names));

    ASSERT_TRUE(ImportInstrumentDefinitions(source, {"Synth"}));
    // "General MIDI" comes along although the "Synth" blocks do not name it; "Unused", needed just
    // by "Other", stays behind.
    EXPECT_NE(Find(nlPatch, "General MIDI"), nullptr);
    EXPECT_NE(Find(nlPatch, "Synth Bank"), nullptr);
    EXPECT_EQ(Find(nlPatch, "Unused"), nullptr);
    EXPECT_NE(Find(nlController, "Synth CC"), nullptr);
    EXPECT_EQ(FindInstrument("Other"), nullptr);
    EXPECT_NE(FindInstrument("Synth"), nullptr);
    EXPECT_EQ(GetDefaultPatchNames()->GetName(), "0..127");  // an import changes no default

    // Export: the lists the instrument uses, then the instrument.
    CInstrument* synth = FindInstrument("Synth");
    // The source has two "[Synth]" blocks, the second one empty. Setting the lists here makes the
    // export independent of what the import took from either.
    synth->SetPatchNames(0, Find(nlPatch, "Synth Bank"));
    // The same list for a second bank: the exported file must still contain "[Synth Bank]" once.
    synth->SetPatchNames(1, Find(nlPatch, "Synth Bank"));
    synth->SetNoteNames(0, 5, Find(nlNote, "Synth Drums"));
    synth->SetControllerNames(Find(nlController, "Synth CC"));
    std::string out = dir.File("synth.ins");
    ASSERT_TRUE(ExportInstrumentDefinition(out, "Synth"));
    EXPECT_EQ(Slurp(out), Section("Patch Names") + "\n[Synth Bank]\n0=Saw\n" +
                              Section("Note Names") + "\n[Synth Drums]\n36=Kick\n" +
                              Section("Controller Names") + "\n[Synth CC]\n74=Cutoff\n" +
                              Section("Instrument Definitions") +
                              "\n[Synth]\nControl=Synth CC\nPatch[0]=Synth Bank\nPatch[1]=Synth Bank\nKey[0,5]=Synth Drums\n");

    MakeInstrument("Bare");
    ASSERT_TRUE(ExportInstrumentDefinition(out, "Bare"));
    // The patch and note sections are written even when empty, but the controller section appears
    // only if the instrument has its own controller list. The previous export to this path is
    // replaced completely.
    EXPECT_EQ(Slurp(out), Section("Patch Names") + Section("Note Names") + Section("Instrument Definitions") + "\n[Bare]\n");
    // Export wants the exact name, unlike the reader, which matches list names without regard to
    // case.
    EXPECT_FALSE(ExportInstrumentDefinition(out, "bare"));
    EXPECT_FALSE(ImportInstrumentDefinitions(dir.File("missing.ins"), {"Synth"}));
}

TEST_F(DefinitionFileTest, FailedWriteKeepsTheUsersFile)
{
    // The rename into place fails when the target is a folder with something in it.
    std::string blocked = dir.File("MASTER.INS");
    std::filesystem::create_directory(blocked);
    // The file inside matters: a rename cannot replace a folder that is not empty, and its text
    // shows afterwards whether the content was touched.
    Spit(blocked + "/keep", "old");
    MakeList(nlPatch, "Anything")->SetItem(0, "x");
    MakeInstrument("Anything");
    EXPECT_FALSE(WriteInstrumentDefinitions(blocked));
    EXPECT_FALSE(ExportInstrumentDefinition(blocked, "Anything"));
    EXPECT_EQ(Slurp(blocked + "/keep"), "old");
    // Here the parent folder does not exist, so the write fails before there is anything to
    // rename.
    EXPECT_FALSE(WriteInstrumentDefinitions(dir.File("no/folder/MASTER.INS")));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path))
        ++entries;
    // The one entry is the blocking folder itself. A higher count would mean that a failed write
    // left a temporary file behind.
    EXPECT_EQ(entries, 1);
}

TEST_F(DefinitionFileTest, ShippedMasterFileIsFoundAndRoundTrips)
{
    // With an empty program-data folder the shipped file is the one found.
    std::string path;
    {
        // The test home lasts just for this block. The path is copied out to be used after it,
        // which works because it points to the shipped file and not into the home folder.
        TestHome home;
        path = FindDataFile(MasterInsFileName);
    }
    // "/MASTER.INS" has 11 characters, so the last match must start 11 before the end, which means
    // the path ends with it.
    ASSERT_EQ(path.rfind("/MASTER.INS"), path.size() - 11);
    ASSERT_NE(path.find("share"), std::string::npos);

    ASSERT_TRUE(ReadInstrumentDefinitions(path));
    EXPECT_EQ(GetDefaultPatchNames()->GetName(), "General MIDI");
    EXPECT_STREQ(GetDefaultPatchNames()->GetItemName(0), "Acoustic Grand Piano");
    EXPECT_STREQ(GetDefaultControllerNames()->GetItemName(7), "Volume");
    ASSERT_NE(FindInstrument("General MIDI"), nullptr);
    EXPECT_FALSE(FindInstrument("General MIDI")->IsDrumPatch(0, 0));
    ASSERT_NE(FindInstrument("General MIDI Drums"), nullptr);
    EXPECT_TRUE(FindInstrument("General MIDI Drums")->IsDrumPatch(0, 0));
    EXPECT_STREQ(FindInstrument("General MIDI Drums")->GetNoteNames(0, 0)->GetItemName(38), "Acoustic Snare");
    // Ties the shipped file to the writer's exact format: a change to spacing, order or line
    // breaks in either one must be made in both.
    EXPECT_EQ(FormatInstrumentDefinitions(), Slurp(path));
}
