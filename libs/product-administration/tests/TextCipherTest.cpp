#include "EngineTestSupport.h"

#include "product-administration/engine/LogCipherKey_RD3.h"
#include "product-administration/engine/TextCipher_RD3.h"

#include <gtest/gtest.h>

using EngineTestSupport::blowfishTool;
using EngineTestSupport::toHex;
using OV::RD3::BlowfishKey;
using OV::RD3::cipherText;
using OV::RD3::cipherTextWithKey;

TEST(TextCipher, KnownRecordsAndLengths) {
    const BlowfishKey key(OV::RD3::logCipherKey, sizeof(OV::RD3::logCipherKey));
    EXPECT_EQ(cipherText("\n\n[End of log]", key, false), "myKkUGbm/RRMSI31XaCFVA==");
    EXPECT_EQ(cipherText("ABCDEFGH", key, false), "Eewfx/juatPdQqxwHCmNlQ==");
    EXPECT_EQ(cipherTextWithKey("ABCDEFGH", "Q7VX2K", false), "Eewfx/juatPdQqxwHCmNlQ==");

    struct Case {
        size_t bytes;
        size_t characters;
    };
    // Always 1 to 8 zero bytes of padding.
    for (const Case c :
         {Case{1, 12}, Case{7, 12}, Case{8, 24}, Case{15, 24}, Case{16, 32}, Case{17, 32}, Case{24, 44}}) {
        std::string text;
        for (size_t i = 0; i < c.bytes; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        const std::string sealed = cipherText(text, key, false);
        EXPECT_EQ(sealed.size(), c.characters) << c.bytes;
        EXPECT_EQ(cipherText(sealed, key, true), text) << c.bytes;
        // The same bytes as an independent Blowfish.
        EXPECT_EQ(sealed + "\n", blowfishTool("enc Q7VX2K " + toHex(text))) << c.bytes;
    }
}

TEST(TextCipher, DecipheringBadTextGivesNothing) {
    const BlowfishKey key = BlowfishKey::fromText("Q7VX2K");
    const std::string sealed = cipherText("12345678", key, false);
    EXPECT_EQ(sealed.size(), 24u);
    EXPECT_EQ(cipherText(" \t" + sealed + "\r\n", key, true), "12345678");
    EXPECT_EQ(cipherText("abc", key, true), "");      // not a multiple of four
    EXPECT_EQ(cipherText("ab*d", key, true), "");     // outside the alphabet
    EXPECT_EQ(cipherText("AAAAAAA=", key, true), ""); // five bytes: no whole block
    EXPECT_EQ(cipherText("", key, true), "");
    EXPECT_EQ(cipherText("", key, false), "");
    // Another key deciphers to something else.
    EXPECT_NE(cipherTextWithKey(sealed, "other", true), "12345678");
    // Text after a zero byte is not kept.
    EXPECT_EQ(cipherText(cipherText(std::string("ab\0cd", 5), key, false), key, true), "ab");
}

TEST(TextCipher, KeyTextFormRules) {
    EXPECT_EQ(cipherTextWithKey("", "key", false), "");
    EXPECT_EQ(cipherTextWithKey("plain", "", false), "plain");
    EXPECT_EQ(cipherTextWithKey("plain", "", true), "plain");
    const std::string sealed = cipherTextWithKey("content name", "k", false);
    EXPECT_EQ(cipherTextWithKey(sealed, "k", true), "content name");
    EXPECT_EQ(cipherText(sealed, BlowfishKey::fromText("k"), true), "content name");
}
