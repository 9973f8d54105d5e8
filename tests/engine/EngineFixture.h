// A private program-data folder with a given "RODOVI.INI", and an engine the test owns (opened
// by the test on that folder).
#pragma once

#include "engine/Engine.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

class EngineFixture : public testing::Test {
protected:
    std::unique_ptr<CEngine> engine;

    void SetUp() override
    {
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);  // forget cached files
        engine = std::make_unique<CEngine>();
    }
    void TearDown() override
    {
        engine.reset();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }
    void WriteIni(const std::string& text)
    {
        std::string path = home + "/RODOVI.INI";
        ASSERT_TRUE(WriteWholeFileSafely(path, text.data(), text.size()));
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }
    std::string ReadIni() const
    {
        std::vector<uint8_t> data;
        ReadWholeFile(home + "/RODOVI.INI", data);
        return std::string(data.begin(), data.end());
    }
    CVirtualSeqCore& Virtual() { return *static_cast<CVirtualSeqCore*>(engine->GetCore()); }

    TestHome m_home;
    std::string home = m_home.Path();
};
