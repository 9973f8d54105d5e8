// A private audio folder for a test (the store writes only there) and a scratch folder for the
// wave files a test makes with sox or reads back with python3's soundfile.
#pragma once

#include <gtest/gtest.h>

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "support/CommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct AudEventDeleter {
    void operator()(CAudEvent* e) const { CAudEvent::Destroy(e); }
};
using AudEventPtr = std::unique_ptr<CAudEvent, AudEventDeleter>;

class AudioStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
        std::filesystem::create_directories(Store());
        std::filesystem::create_directories(Scratch());
        CAudStore::SetFolder(Store());
    }
    void TearDown() override
    {
        CAudStore::SetFolder("");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::string Store() const { return m_root + "/store"; }
    std::string Scratch() const { return m_root + "/scratch"; }
    std::string File(const std::string& name) const { return Scratch() + "/" + name; }

    // Runs a shell command line; fails the test when it does not exit with 0.
    static void Sh(const std::string& command)
    {
        auto [out, status] = RunCommandLine(command + " 2>&1");
        ASSERT_EQ(status, 0) << command << "\n" << out;
    }
    // Whether two wave files hold the same rate, channels and samples, as python3's soundfile
    // reads them (an outside reader, so that our reader and writer cannot agree on one fault).
    static bool SameSamples(const std::string& a, const std::string& b)
    {
        const std::string script =
            "import sys, numpy as np, soundfile as sf\n"
            "a, ra = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "b, rb = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "ok = ra == rb and a.shape == b.shape and np.array_equal(a, b)\n"
            "print(ra, rb, a.shape, b.shape)\n"
            "sys.exit(0 if ok else 1)\n";
        auto [out, status] = RunCommandLine("/usr/bin/python3 -c \"" + script + "\" '" + a + "' '" + b + "' 2>&1");
        if (status != 0)
            ADD_FAILURE() << a << " vs " << b << ": " << out;
        return status == 0;
    }
    static std::string Subtype(const std::string& path)
    {
        return RunCommandLine("/usr/bin/python3 -c \"import sys, soundfile as sf; print(sf.info(sys.argv[1]).subtype)\" '" +
                              path + "'")
            .first;
    }

    std::string m_root;
};
