// A private program-data folder with a given "RODOVI.INI", and the engine opened on it.
#pragma once

#include "engine/Transport.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class EngineFixture : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/hdengineXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home = tmpl;
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);  // forget cached files
    }
    void TearDown() override
    {
        CTransport::OnClose();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        std::filesystem::remove_all(home);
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
    static CVirtualSeqCore& Virtual() { return *static_cast<CVirtualSeqCore*>(CTransport::GetCore()); }

    std::string home;
};
