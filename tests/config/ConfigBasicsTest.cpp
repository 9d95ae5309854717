/*
 * Tests three pieces of configuration plumbing: version strings turned into fixed-width sortable
 * text, the choice of where the configuration database and the Cubes folder live, and the password
 * cipher. The location tests build program folders inside a TTempDir and compare the chosen paths
 * against that directory. The read-only cases run the decision in a forked child that has given up
 * root, because root could still write into a read-only folder and would hide the rule under test.
 * Each test makes its own temporary directory, so none depends on another's files.
 */
#include "TTempDir.h"
#include "config/ConfigLocation.h"
#include "config/ConfigVersion.h"
#include "config/TConfigError.h"
#include "config/TPasswordCipher.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::config {
namespace {

// Each of the four dot-separated parts is padded to six digits, so 2007 becomes 002007, 29 becomes
// 000029, and 1.0.2007.29 gives 27 characters.
TEST(NormalizeVersion, WritesFourZeroFilledGroups) {
    EXPECT_EQ(NormalizeVersion("1.0.0.1"), "000001.000000.000000.000001");
    EXPECT_EQ(NormalizeVersion("1.0.2007.29"), "000001.000000.002007.000029");
    EXPECT_EQ(NormalizeVersion("65535.0.0.0"), "065535.000000.000000.000000");
    // Fixed-width groups order as plain byte strings, part by part.
    EXPECT_LT(NormalizeVersion("1.0.0.2"), NormalizeVersion("1.0.2007.29"));
    EXPECT_LT(NormalizeVersion("0.0.0.0"), NormalizeVersion("1.0.0.0"));
    // Numerically 9 < 10, and the padding keeps that order in text: 000009 sorts before 000010,
    // whereas unpadded "1.9" would sort after "1.10".
    EXPECT_LT(NormalizeVersion("1.9.0.0"), NormalizeVersion("1.10.0.0"));
}

// Three or five parts, an empty part, letters, a sign, or a part as large as 70000 each throw
// EConfigError, while 65535 above is accepted.
TEST(NormalizeVersion, MissingOrNonNumericPartsAreErrors) {
    for (const char* bad :
         {"", "1.0.0", "1.0.0.x", "1..0.0", "1.0.0.0.1", "70000.0.0.0", "-1.0.0.0"})
        EXPECT_THROW(NormalizeVersion(bad), EConfigError) << bad;
}

// A program folder in a temporary folder: the executable "orvalon" in `folder`, data folder
// beside it.
TProgramLocation ProgramIn(const test::TTempDir& dir, const std::string& folder) {
    // Only the executable's folder is created, not the executable and not the data folder, so a
    // test can check whether a decision created the data folder itself.
    TProgramLocation location;
    location.executablePath = dir.File(folder + "/orvalon");
    location.userDataFolder = dir.File("data/Orvalon");
    std::filesystem::create_directories(dir.File(folder));
    return location;
}

// The content does not matter; the location rules look only at whether the file exists and what
// its permissions are.
void WriteFile(const std::string& path) {
    std::ofstream(path) << "x";
}

// The temporary folder is writable, so both the database and Cubes go beside the executable and
// the user's data folder is never created.
TEST(ConfigLocation, BesideTheExecutableWhenItsFolderCanHoldTheFile) {
    test::TTempDir dir;
    const TProgramLocation location = ProgramIn(dir, "app");
    EXPECT_TRUE(ExecutableFolderIsUsable(location));
    EXPECT_EQ(ConfigDatabaseFileNameFor(location), dir.File("app/orvalon.dat"));
    EXPECT_EQ(CubesFolderFor(location), dir.File("app/Cubes"));
    EXPECT_FALSE(std::filesystem::exists(location.userDataFolder));
}

TEST(ConfigLocation, InTheUsersDataFolderWhenTheFolderCannotHoldTheFile) {
    test::TTempDir dir;
    const std::string data = dir.File("share/Orvalon");
    // Neither folder exists, so both fall back to the data folder; the file name comes from the
    // executable's stem, so orvalon.bin gives orvalon.dat.
    for (const char* exe : {"/no/such/folder/orvalon.bin", "/media/stick/orvalon"}) {
        const TProgramLocation location{exe, data};
        EXPECT_EQ(ConfigDatabaseFileNameFor(location),
                  data + "/" + std::filesystem::path(exe).stem().string() + ".dat");
        EXPECT_TRUE(std::filesystem::is_directory(data)); // created on demand
        EXPECT_EQ(CubesFolderFor(location), data + "/Cubes");
    }
}

// Root may write into /usr/bin, and a user into a prefix of their own: an installed program
// still never writes beside itself, nor reads a file it finds there.
TEST(ConfigLocation, AnInstalledProgramUsesTheUsersDataFolder) {
    test::TTempDir dir;
    TProgramLocation ownPrefix = ProgramIn(dir, "prefix/bin");
    // Listing this prefix as installed means the orvalon.dat written beside the executable must be
    // ignored, even though the folder is writable.
    ownPrefix.installedProgramFolders = {dir.File("prefix/bin")};
    WriteFile(dir.File("prefix/bin/orvalon.dat"));
    const TProgramLocation system{"/usr/bin/orvalon", dir.File("data/Orvalon")};
    const TProgramLocation viaLink{dir.File("usr-link/bin/orvalon"), dir.File("data/Orvalon")};
    // A symlink to /usr, so the folder has to be recognised as installed once the link is
    // resolved, not by the path as spelled.
    std::filesystem::create_directory_symlink("/usr", dir.File("usr-link"));

    for (const TProgramLocation& location : {ownPrefix, system, viaLink}) {
        SCOPED_TRACE(location.executablePath);
        EXPECT_FALSE(ExecutableFolderIsUsable(location));
        EXPECT_EQ(ConfigDatabaseFileNameFor(location), dir.File("data/Orvalon/orvalon.dat"));
        EXPECT_EQ(CubesFolderFor(location), dir.File("data/Orvalon/Cubes"));
    }
}

// Matching goes by whole path components: /usrlocal is not under /usr, a trailing slash is
// ignored, and /opt/tools, a parent of a listed folder, does not count.
TEST(ConfigLocation, InstalledProgramFolders) {
    const std::vector<std::string> installed = {"/usr", "/opt/tools/bin"};
    EXPECT_TRUE(IsInstalledProgramFolder("/usr/bin", installed));
    EXPECT_TRUE(IsInstalledProgramFolder("/usr", installed));
    EXPECT_TRUE(IsInstalledProgramFolder("/opt/tools/bin/", installed));
    EXPECT_FALSE(IsInstalledProgramFolder("/usrlocal/bin", installed));
    EXPECT_FALSE(IsInstalledProgramFolder("/opt/tools", installed));
    EXPECT_FALSE(IsInstalledProgramFolder("/home/me/orvalon", installed));
}

// Runs `decide` in a child process without root's right to write anywhere, so that a
// read-only folder is read-only for it; returns what `decide` returned.
std::string DecideAsOrdinaryUser(const std::function<std::string()>& decide) {
    // The answer comes back through a pipe because the child's memory is separate; each side
    // closes the end it does not use, so the parent's read loop sees end-of-file once the child
    // exits.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        // The user is dropped to nobody only when running as root; the group goes first, because
        // after setuid the process can no longer change its group. Exit code 2 marks a failed
        // drop.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(2);
        const std::string answer = decide();
        const bool written =
            write(pipeEnds[1], answer.data(), answer.size()) == ssize_t(answer.size());
        // _exit keeps the child from running the test framework's exit handlers inherited from the
        // parent; 3 marks a short write.
        _exit(written ? 0 : 3);
    }
    close(pipeEnds[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    // Any abnormal or non-zero exit, including 2 and 3 above or a crash inside decide, throws, so
    // the test fails rather than comparing a partial answer.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child process failed");
    return answer;
}

// A copy of the program kept with its database on a read-only medium goes on using that
// database; the user's data folder only receives a new one.
TEST(ConfigLocation, AWritableFileBesideAReadOnlyExecutableIsUsed) {
    // existingFile holds the permissions of a pre-made orvalon.dat, or nothing for no file;
    // besideExecutable is the expected choice.
    struct TCase {
        const char* name;
        std::optional<std::filesystem::perms> existingFile;
        bool besideExecutable;
    };
    using std::filesystem::perms;
    const TCase cases[] = {
        {"no file", std::nullopt, false},
        {"writable file", perms::all, true},
        {"read-only file", perms::owner_read | perms::group_read | perms::others_read, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TTempDir dir;
        dir.OpenToEveryone(); // the child may write the data folder
        const TProgramLocation location = ProgramIn(dir, "app");
        if (c.existingFile) {
            WriteFile(dir.File("app/orvalon.dat"));
            std::filesystem::permissions(dir.File("app/orvalon.dat"), *c.existingFile);
        }
        // The app folder becomes read and execute only, so no new file can be created there, while
        // an existing writable file stays writable.
        std::filesystem::permissions(dir.File("app"), perms::owner_read | perms::owner_exec |
                                                          perms::group_read | perms::group_exec |
                                                          perms::others_read | perms::others_exec);

        const std::string chosen =
            DecideAsOrdinaryUser([&] { return ConfigDatabaseFileNameFor(location); });
        EXPECT_EQ(chosen, c.besideExecutable ? dir.File("app/orvalon.dat")
                                             : dir.File("data/Orvalon/orvalon.dat"));
        // Cubes are new files: they never go into a folder that cannot take them.
        EXPECT_EQ(DecideAsOrdinaryUser([&] { return CubesFolderFor(location); }),
                  dir.File("data/Orvalon/Cubes"));
        std::filesystem::permissions(dir.File("app"), perms::owner_all); // so it can go
    }
}

// Constructing the cipher creates the key file with mode 0600, readable and writable only by its
// owner.
TEST(PasswordCipher, SealsWithAPrivateKeyAndOpensAgain) {
    test::TTempDir dir;
    const std::string keyFile = dir.File("password.key");
    const TPasswordCipher cipher(keyFile);
    struct stat info {};
    ASSERT_EQ(stat(keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Covers an ordinary word, the empty string, non-ASCII UTF-8 text and quote characters.
    for (const std::string plain : {"masterkey", "", "pässwörd", "x'y\"z"}) {
        const std::string sealed = cipher.Encrypt(plain);
        EXPECT_TRUE(TPasswordCipher::IsEncrypted(sealed));
        if (!plain.empty()) {
            // Checked only for non-empty text, because searching for an empty string always
            // matches at position 0.
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        EXPECT_NE(sealed, cipher.Encrypt(plain)); // fresh nonce every time
        EXPECT_EQ(cipher.Decrypt(sealed), plain);
        EXPECT_EQ(TPasswordCipher(keyFile).Decrypt(sealed), plain); // same key from the file
    }
    // Text that is not in sealed form passes through Decrypt unchanged, so values stored before
    // sealing still read.
    EXPECT_EQ(cipher.Decrypt("plain legacy"), "plain legacy");

    const TPasswordCipher other(dir.File("other.key"));
    // A different key, or a malformed sealed value, yields an empty string rather than an
    // exception.
    EXPECT_EQ(other.Decrypt(cipher.Encrypt("secret")), "");
    EXPECT_EQ(cipher.Decrypt("enc1:not base64!"), "");
}

} // namespace
} // namespace orv::config
