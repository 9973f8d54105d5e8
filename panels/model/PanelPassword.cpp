// A panel's password. Files hold the older form as the text itself and must keep their bytes, so
// a password read from a file stays as read; one the user sets now is stored as an Argon2id string
// in the same panel string, and a typed password is checked against either form.
#include "panels/model/Panel.h"

#include <sodium.h>

#include <cstring>

namespace {
bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool IsHashed(const std::string& stored)
{
    return stored.rfind("$argon2id$", 0) == 0;
}
} // namespace

bool CPanel::SetUserPassword(const char* password)
{
    if (!password || !*password) {
        m_password.clear();
        return true;
    }
    if (!SodiumReady())
        return false;
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, password, std::strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    m_password = hashed;
    sodium_memzero(hashed, sizeof hashed);
    return true;
}

bool CPanel::CheckPassword(const char* typed) const
{
    if (m_password.empty())
        return true;
    if (!typed || !SodiumReady())
        return false;
    const size_t length = std::strlen(typed);
    if (IsHashed(m_password))
        return crypto_pwhash_str_verify(m_password.c_str(), typed, length) == 0;
    // The older form is the text itself: same length, then a compare that takes the same time
    // wherever the texts differ.
    if (length != m_password.size())
        return false;
    return sodium_memcmp(m_password.data(), typed, length) == 0;
}
