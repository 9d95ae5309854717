#include "TTempDir.h"
#include "config/ConfigLocation.h"
#include "config/ConfigVersion.h"
#include "config/TConfigError.h"
#include "config/TPasswordCipher.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orv::config {
namespace {

TEST(NormalizeVersion, WritesFourZeroFilledGroups) {
    EXPECT_EQ(NormalizeVersion("1.0.0.1"), "000001.000000.000000.000001");
    EXPECT_EQ(NormalizeVersion("1.0.2007.29"), "000001.000000.002007.000029");
    EXPECT_EQ(NormalizeVersion("65535.0.0.0"), "065535.000000.000000.000000");
    // Fixed-width groups order as plain byte strings, part by part.
    EXPECT_LT(NormalizeVersion("1.0.0.2"), NormalizeVersion("1.0.2007.29"));
    EXPECT_LT(NormalizeVersion("0.0.0.0"), NormalizeVersion("1.0.0.0"));
    EXPECT_LT(NormalizeVersion("1.9.0.0"), NormalizeVersion("1.10.0.0"));
}

TEST(NormalizeVersion, MissingOrNonNumericPartsAreErrors) {
    for (const char* bad :
         {"", "1.0.0", "1.0.0.x", "1..0.0", "1.0.0.0.1", "70000.0.0.0", "-1.0.0.0"})
        EXPECT_THROW(NormalizeVersion(bad), EConfigError) << bad;
}

TEST(ConfigLocation, BesideTheExecutableWhenItsFolderCanHoldTheFile) {
    test::TTempDir dir;
    const std::string data = dir.File("data");
    EXPECT_EQ(ConfigDatabaseFileNameFor(dir.File("orvalon"), data), dir.File("orvalon.dat"));
    EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(ConfigLocation, InTheUsersDataFolderOtherwise) {
    test::TTempDir dir;
    const std::string data = dir.File("share/Orvalon");
    for (const char* exe : {"/no/such/folder/orvalon.bin", "/media/stick/orvalon"}) {
        EXPECT_EQ(ConfigDatabaseFileNameFor(exe, data),
                  data + "/" + std::filesystem::path(exe).stem().string() + ".dat");
        EXPECT_TRUE(std::filesystem::is_directory(data)); // created on demand
    }
}

TEST(PasswordCipher, SealsWithAPrivateKeyAndOpensAgain) {
    test::TTempDir dir;
    const std::string keyFile = dir.File("password.key");
    const TPasswordCipher cipher(keyFile);
    struct stat info {};
    ASSERT_EQ(stat(keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    for (const std::string plain : {"masterkey", "", "pässwörd", "x'y\"z"}) {
        const std::string sealed = cipher.Encrypt(plain);
        EXPECT_TRUE(TPasswordCipher::IsEncrypted(sealed));
        if (!plain.empty()) {
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        EXPECT_NE(sealed, cipher.Encrypt(plain)); // fresh nonce every time
        EXPECT_EQ(cipher.Decrypt(sealed), plain);
        EXPECT_EQ(TPasswordCipher(keyFile).Decrypt(sealed), plain); // same key from the file
    }
    EXPECT_EQ(cipher.Decrypt("plain legacy"), "plain legacy");

    const TPasswordCipher other(dir.File("other.key"));
    EXPECT_EQ(other.Decrypt(cipher.Encrypt("secret")), "");
    EXPECT_EQ(cipher.Decrypt("enc1:not base64!"), "");
}

} // namespace
} // namespace orv::config
