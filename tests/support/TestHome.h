// A private program-data folder ($HEARTHDESK_HOME) for a test: a fresh temporary folder while the
// object lives; afterwards the previous value is back and the folder is gone, so no test reads
// or leaves settings files of another.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class TestHome {
public:
    // With a sub-folder, $HEARTHDESK_HOME names that folder inside the temporary one without
    // making it, for tests of how the program creates its folder.
    explicit TestHome(const std::string& sub = "")
    {
        const char* old = std::getenv("HEARTHDESK_HOME");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-home-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot make a temporary program-data folder");
        m_root = tmpl;
        m_path = sub.empty() ? m_root : m_root + "/" + sub;
        setenv("HEARTHDESK_HOME", m_path.c_str(), 1);
    }
    ~TestHome()
    {
        if (m_hadOld)
            setenv("HEARTHDESK_HOME", m_old.c_str(), 1);
        else
            unsetenv("HEARTHDESK_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The program-data folder, without a trailing "/".
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_root;
    std::string m_path;
    std::string m_old;
    bool m_hadOld = false;
};
