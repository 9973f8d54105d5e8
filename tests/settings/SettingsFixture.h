// A private program-data folder for each test, so settings files never leak between tests.
#pragma once

#include "platform/registry/Registry.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Runs each test with RegUnloadAll before and after its body and resolves file names below a
// TestHome folder of its own.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { RegUnloadAll(); }
    void TearDown() override { RegUnloadAll(); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TestHome m_home;
    // Filled from m_home, so it must stay declared after it: members are initialised in
    // declaration order.
    std::string m_dir = m_home.Path();
};
