// A private program-data folder with a given "RODOVI.INI", and the engine opened on it.
#pragma once

#include "engine/Transport.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/File.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

class EngineFixture : public testing::Test {
protected:
    void SetUp() override
    {
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);  // forget cached files
    }
    void TearDown() override
    {
        CTransport::OnClose();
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
    static CVirtualSeqCore& Virtual() { return *static_cast<CVirtualSeqCore*>(CTransport::GetCore()); }

    TestHome m_home;
    std::string home = m_home.Path();
};
