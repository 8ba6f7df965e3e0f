// SHA-256 through the system's CryptoAPI: the published test vectors, of bytes and of files.
#include <gtest/gtest.h>

#include <string>

#include "core/sha256.h"
#include "tests/support/testing.h"

namespace {

// Lowercase hex of a Sha256Size-byte digest, high nibble first: a byte 0xBA gives "ba", the form
// the vectors are written in.
std::string Hex(const BYTE *digest)
{
    static const char Digits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < Sha256Size; i++) {
        hex += Digits[digest[i] >> 4];
        hex += Digits[digest[i] & 15];
    }
    return hex;
}

// A message and its expected digest; the message is a std::string so it can hold both the empty
// message and a million bytes.
struct Vector {
    std::string message;
    const char *digest;
};

// FIPS 180-2's examples, the empty message, and a million 'a' (many reads of a file).
const Vector Vectors[] = {
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, OfBytesGivesThePublishedDigests)
{
    for (const Vector &v : Vectors) {
        // Zeroed so that a call which writes nothing gives a fixed, wrong hex instead of stack
        // bytes.
        BYTE digest[Sha256Size] = {};
        ASSERT_TRUE(Sha256Of((const BYTE *)v.message.data(), (DWORD)v.message.size(), digest)) << GetLastError();
        EXPECT_EQ(v.digest, Hex(digest)) << v.message.size() << " bytes";
    }
}

TEST(Sha256, OfAFileReadsItWholeFromItsStart)
{
    std::string folder = "C:\\lvtest\\sha256";
    MakeFreshFolder(folder);
    for (const Vector &v : Vectors) {
        std::string path = folder + "\\message";
        WriteFileBytes(path, v.message);
        // Reopened for each vector: WriteFileBytes replaces the same file, and this handle is
        // closed before the next round rewrites it.
        HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        char skipped[2];
        DWORD got = 0;
        // Two bytes are read first, so the file pointer is past the start; the digest and size
        // must still cover the whole file. An empty file reads nothing here.
        ReadFile(f, skipped, sizeof skipped, &got, NULL); // a handle already read from
        BYTE digest[Sha256Size] = {};
        // Not zero, so the check below shows that Sha256OfFile sets the size to the whole file's
        // length.
        DWORD size = 12345;
        EXPECT_TRUE(Sha256OfFile(f, digest, &size)) << GetLastError();
        CloseHandle(f);
        EXPECT_EQ(v.digest, Hex(digest)) << v.message.size() << " bytes";
        EXPECT_EQ(v.message.size(), size);
    }
    RemoveTree(folder);
}

TEST(Sha256, OfAHandleThatCannotBeReadFails)
{
    std::string folder = "C:\\lvtest\\sha256-unread";
    MakeFreshFolder(folder);
    std::string path = folder + "\\written only";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD written = 0;
    WriteFile(f, "abc", 3, &written, NULL);
    BYTE digest[Sha256Size];
    DWORD size = 0;
    // A write-only handle cannot be read: the call fails and leaves ERROR_ACCESS_DENIED, which is
    // read before CloseHandle can change it.
    EXPECT_FALSE(Sha256OfFile(f, digest, &size));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    CloseHandle(f);
    RemoveTree(folder);
}

} // namespace
