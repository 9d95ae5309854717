#pragma once

#include <optional>
#include <string>

namespace orv::config {

// Keeps source-database passwords unreadable at rest. Values are sealed with a random key of
// this user, kept in a file only the user can read; the stored text is "enc1:" followed by
// base64 of nonce and sealed bytes, so it survives any one-byte character set.
class TPasswordCipher {
public:
    // Reads the key file, creating it (mode 0600) with a fresh random key when it is missing.
    explicit TPasswordCipher(std::string keyFile);

    std::string Encrypt(const std::string& plain) const;
    // Plain values (written before encryption existed) come back unchanged; a sealed value that
    // cannot be opened (another user's key, a damaged file) comes back empty.
    std::string Decrypt(const std::string& stored) const;
    // As Decrypt, but nothing for a sealed value that cannot be opened.
    std::optional<std::string> TryDecrypt(const std::string& stored) const;
    static bool IsEncrypted(const std::string& stored);

    const std::string& KeyFile() const { return keyFile_; }

private:
    std::string keyFile_;
    std::string key_;
};

// Default location of the key file in the user's configuration folder.
std::string DefaultKeyFile();

} // namespace orv::config
