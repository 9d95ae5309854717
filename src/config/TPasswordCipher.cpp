/*
 * Seals and opens password values with libsodium's secretbox using a per-user key held in a file.
 * The key is read from that file or, when the file cannot be opened, generated and written with
 * owner-only permissions. An exclusive create means two processes starting at once end up sharing
 * one key. Sealed text is a fixed prefix followed by base64 of the nonce and the authenticated
 * ciphertext. Text without that prefix passes through Decrypt unchanged.
 */
#include "config/TPasswordCipher.h"

#include "config/ConfigLocation.h"
#include "config/TConfigError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv::config {

namespace {

constexpr const char* kPrefix = "enc1:";

void InitSodium() {
    // The static local runs sodium_init once per process. A failure is remembered, so every later
    // cipher construction throws as well.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw EConfigError("The encryption library cannot be initialised.");
}

std::string ReadKey(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Any failure to open returns empty, which the constructor takes as a missing file to create.
    if (fd < 0)
        return {};
    fchmod(fd, 0600); // keep it private even if someone loosened it
    // One byte more than a key, to see a file that is too long.
    std::array<char, crypto_secretbox_KEYBYTES + 1> buffer{};
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    close(fd);
    std::string key;
    // Only a read that returns exactly the key length is accepted. A shorter file, or one with a
    // byte to spare, is reported as damaged rather than being used or replaced.
    if (got == static_cast<ssize_t>(crypto_secretbox_KEYBYTES))
        key.assign(buffer.data(), crypto_secretbox_KEYBYTES);
    // The key bytes are wiped from the stack buffer once they have been copied out.
    sodium_memzero(buffer.data(), buffer.size());
    if (key.empty())
        throw EConfigError("The key file " + path + " is damaged.");
    return key;
}

std::string CreateKey(const std::string& path) {
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // O_EXCL makes creation fail if the file already exists. So a key written by another process
    // is never overwritten, which would leave its sealed values unreadable.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) // another process made it first
            return ReadKey(path);
        throw EConfigError("The key file " + path + " cannot be created: " + std::strerror(errno));
    }
    const bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // The key is forced to disk before anything is sealed with it. A lost key would make every
    // stored value unopenable.
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!written || !synced)
        throw EConfigError("The key file " + path + " cannot be written.");
    return key;
}

} // namespace

TPasswordCipher::TPasswordCipher(std::string keyFile) : keyFile_(std::move(keyFile)) {
    InitSodium();
    key_ = ReadKey(keyFile_);
    // ReadKey throws for a damaged file, so empty here means the file could not be opened.
    if (key_.empty())
        key_ = CreateKey(keyFile_);
}

bool TPasswordCipher::IsEncrypted(const std::string& stored) {
    // rfind at position 0 tests only for the prefix at the start.
    return stored.rfind(kPrefix, 0) == 0;
}

std::string TPasswordCipher::Encrypt(const std::string& plain) const {
    // The layout is the nonce followed by secretbox output (MAC then ciphertext). For an 8-byte
    // password that is 24 + 16 + 8 = 48 bytes, which base64 turns into 64 characters, or 69 stored
    // characters with the prefix.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                      plain.size());
    unsigned char* nonce = sealed.data();
    // A fresh random nonce for each call means sealing the same password twice gives different
    // stored text.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key_.data()));
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), variant);
    // The encoded length includes the terminating NUL, so the string is cut back to the characters
    // actually written.
    text.resize(std::strlen(text.c_str()));
    return kPrefix + text;
}

std::string TPasswordCipher::Decrypt(const std::string& stored) const {
    return TryDecrypt(stored).value_or(std::string());
}

std::optional<std::string> TPasswordCipher::TryDecrypt(const std::string& stored) const {
    if (!IsEncrypted(stored))
        return stored;
    const std::string text = stored.substr(std::strlen(kPrefix));
    // Decoded data is always shorter than its base64 text, so a buffer of the text's size is
    // enough.
    std::vector<unsigned char> sealed(text.size());
    std::size_t length = 0;
    // Decoding is strict and ignores no characters, so stray whitespace or bad characters make the
    // value unopenable. Anything shorter than nonce plus MAC cannot hold a sealed value.
    if (sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Authentication fails for a different key or altered bytes, and both give nothing. An empty
    // password decodes to exactly 40 bytes and opens to an empty string.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   sealed.data() + crypto_secretbox_NONCEBYTES,
                                   length - crypto_secretbox_NONCEBYTES, sealed.data(),
                                   reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        return std::nullopt;
    return plain;
}

std::string DefaultKeyFile() {
    return UserConfigFolder() + "/password.key";
}

} // namespace orv::config
