/*
 * Checks that md5Hex gives the expected digest as hex text for each row of a table of byte
 * strings.
 */
#include "Platform/Foundation/MessageDigest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct DigestCase {
    // Kept as std::string so the length travels with the bytes. The last row holds three bytes
    // with a zero in the middle; read as a C string it would shrink to "a" and give the second
    // row's digest.
    std::string bytes;
    const char* md5;
};
}  // namespace

class MessageDigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(MessageDigestTest, GivesTheMD5AsLowerCaseHex) { EXPECT_EQ(platform::MessageDigest::md5Hex(GetParam().bytes), GetParam().md5); }

// The test suite of the MD5 definition, and bytes that end a C string early.
INSTANTIATE_TEST_SUITE_P(Table, MessageDigestTest,
                         ::testing::Values(DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                           DigestCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
                                           DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                           DigestCase{std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"}));
