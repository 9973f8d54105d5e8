// A fresh instrument subsystem for each test: started before, and every list and instrument that
// the test made deleted after, so that the program-wide arrays do not leak between tests.
#pragma once

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "instruments/PitchStr.h"
#include "instruments/RealNameList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The arrays behind these helpers outlive the fixture object, so TearDown has to empty them
// itself.
class InstrumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(InitInstruments());
        InstallPitchTexts(true);
    }

    void TearDown() override
    {
        ExitInstruments();
        for (int k = 0; k < nlKindCount; ++k) {
            CNameListArray& lists = GetNameLists(static_cast<ENameListKind>(k));
            // Deleting a list takes it out of its array, so the loop runs from the end and checks
            // the count again before each access. Read-only lists stay: one generated list can
            // stand in several arrays.
            for (int i = lists.GetCount() - 1; i >= 0; --i)
                if (i < lists.GetCount() && !lists.GetAt(i)->IsReadOnly())
                    delete lists.GetAt(i);
        }
        InstallPitchTexts(false);
    }

    // A real list registered in the array of its kind.
    static CRealNameList* MakeList(ENameListKind kind, const char* name, CNameList* basedOn = nullptr)
    {
        int size = (kind == nlRpn || kind == nlNrpn) ? 16384 : 128;
        auto* list = new CRealNameList(size, name, basedOn);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The name must be
        // new within its kind, or the list stays outside the array that TearDown walks.
        EXPECT_TRUE(GetNameLists(kind).AddSorted(list));
        return list;
    }

    static CInstrument* MakeInstrument(const char* name)
    {
        auto* instrument = new CInstrument(name);
        EXPECT_TRUE(GetInstruments().Add(instrument));
        return instrument;
    }
};

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/hd-inst-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
};

inline std::string Slurp(const std::string& path)
{
    // Binary mode keeps line ends as they are; a file that cannot be opened reads as "".
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void Spit(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}
