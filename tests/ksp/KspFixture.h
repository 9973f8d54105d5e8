// A song document, a test host and a helper that runs a program and answers its result text.
#pragma once

#include "KspTestHost.h"
#include "ksp/KspRun.h"
#include "ksp/KspSettings.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "song/Seq.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

class KspFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        KspSetSettings(SKspSettings{});
        doc = std::make_unique<CTunemillDoc>(16);
        song = doc->GetSong();
    }
    void TearDown() override
    {
        doc.reset();
        RegUnloadAll();
        KspSetSettings(SKspSettings{});
    }
    std::string Run(const std::string& program, const char* hostName = nullptr, int* hostValue = nullptr)
    {
        char out[256];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(KspRun(doc.get(), program.c_str(), out, sizeof out, hostName, hostValue), 1);
        return out;
    }
    // The one report the last run showed, "" for none.
    std::string Report()
    {
        if (host.reports.empty())
            return "";
        std::string r = host.reports.back();
        host.reports.clear();
        return r;
    }

    TestHome home;
    KspTestHost host;
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
};
