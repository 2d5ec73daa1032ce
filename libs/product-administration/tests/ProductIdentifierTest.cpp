// Product numbers and product identifiers: their texts, bounds and stream form.
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"

#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

using OV::PA::SNPID;
using OV::PA::UPID;

namespace {

const std::string uuidError =
    "input string cannot be interpreted as UUID (must contain exactly 32 hex digits)";

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutHyphens(std::string text) {
    std::erase(text, '-');
    return text;
}

void expectUuidError(const std::string& text) {
    try {
        OV::RD3::toUPID(text);
        ADD_FAILURE() << "no error for \"" << text << "\"";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), uuidError) << text;
    }
}

} // namespace

TEST(UPID, TextIsThirtySixLowerCaseCharactersInByteOrder) {
    UPID upid{};
    for (uint8_t i = 0; i < 16; ++i)
        upid.data[i] = static_cast<uint8_t>(0x10 * i + 0x0f - i);
    EXPECT_EQ(OV::RD3::toString(upid), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    EXPECT_EQ(OV::RD3::toString(UPID{}), "00000000-0000-0000-0000-000000000000");
}

TEST(UPID, EveryTextFormReadsBack) {
    boost::uuids::random_generator random;
    for (int round = 0; round < 20; ++round) {
        const UPID upid = random();
        const std::string text = OV::RD3::toString(upid);
        for (const std::string& form : {text, upper(text), "{" + text + "}", withoutHyphens(text),
                                        "{" + upper(withoutHyphens(text)) + "}"})
            EXPECT_EQ(OV::RD3::toUPID(form), upid) << form;
    }
}

TEST(UPID, OnlyExactlyThirtyTwoDigitsAreAnIdentifier) {
    const std::string digits = "569049f8b2dc477f973a8c8c7a95a43e";
    expectUuidError(digits.substr(0, 31));
    expectUuidError(digits + "0");
    expectUuidError("");
    expectUuidError("{569049f8-b2dc-477f-973a-8c8c7a95a43}");
    // Letters beyond f are not digits: they are skipped like hyphens, so the count falls short.
    expectUuidError("569049f8-b2dc-477f-973a-8c8c7a95a43g");
    EXPECT_EQ(OV::RD3::toString(OV::RD3::toUPID("x569049f8 b2dc:477f_973a-8c8c7a95a43e!")),
              "569049f8-b2dc-477f-973a-8c8c7a95a43e");
}

TEST(SNPID, FromText) {
    struct Case {
        std::string text;
        uint32_t number;
    };
    const Case cases[] = {
        {"140", 320},     {"0", 0},      {"1", 1},      {"fff", 4095},  {"00A", 10},
        {"fffabc", 4095}, {"00g", 4096}, {"00G", 4096}, {"ZZZ", 50735}, {"zzz", 50735},
        {"010", 16},      {"00Y", 4114}, {"I00", 0},    {"0O1", 0},     {"i00", 0},
        {"o", 0},         {"1-2", 0},    {"12 ", 0},    {"", 0},        {"\xc3\xa4", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SNPID(c.text).getValue(), c.number) << '"' << c.text << '"';
    EXPECT_EQ(SNPID::fromString("140"), SNPID(320u));
}

TEST(SNPID, ToText) {
    struct Case {
        uint32_t number;
        std::string text;
    };
    const Case cases[] = {{0, "000"},    {320, "140"},  {10, "00a"},   {4095, "fff"},
                          {4096, "00G"}, {4114, "00Y"}, {4116, "010"}, {50735, "ZZZ"}};
    for (const Case& c : cases)
        EXPECT_EQ(SNPID(c.number).toString(), c.text) << c.number;
    // Base-36 texts made of hexadecimal digits only read back as hexadecimal numbers.
    EXPECT_EQ(SNPID(SNPID(4116u).toString()).getValue(), 16u);
}

TEST(SNPID, FromNumberKeepsOnlyWhatATextCanDenote) {
    EXPECT_EQ(SNPID(50735u).getValue(), 50735u);
    EXPECT_EQ(SNPID(50736u).getValue(), 0u);
    EXPECT_EQ(SNPID(0xffffffffu).getValue(), 0u);
    EXPECT_FALSE(SNPID(50736u).isValid());
    EXPECT_TRUE(SNPID(1u).isValid());
    EXPECT_TRUE(SNPID(4095u) < SNPID(4096u));
}

TEST(SNPID, EveryNumberWhoseTextHasALetterBeyondFReadsBackToItself) {
    for (uint32_t n = 0; n <= SNPID::maxValue; ++n) {
        const std::string text = SNPID(n).toString();
        const bool hexOnly = text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        const bool ambiguous = text.find_first_of("IO") != std::string::npos;
        if (n > 0xfff && (hexOnly || ambiguous)) continue;
        ASSERT_EQ(SNPID(text).getValue(), n) << text;
    }
}

TEST(SNPID, StreamFormIsAWideStringCount) {
    OV::GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 64));
    ASSERT_TRUE(SNPID(4096u).write(stream));
    const std::vector<uint8_t> expected = {3, 0, 0, 0, '0', 0, '0', 0, 'G', 0};
    ASSERT_GE(stream.memoryStorage.getCapacity(), expected.size());
    EXPECT_EQ(
        std::vector<uint8_t>(stream.memoryStorage.data(), stream.memoryStorage.data() + expected.size()),
        expected);

    stream.storage->seek64(0, OV::GP::IStorage::FromStart);
    SNPID read(7u);
    ASSERT_TRUE(read.read(stream));
    EXPECT_EQ(read.getValue(), 4096u);
}

TEST(SNPID, UnusableStreamsLeaveValueAndStreamAlone) {
    SNPID value(320u);
    OV::GP::Stream noStorage;
    EXPECT_FALSE(value.read(noStorage));
    EXPECT_FALSE(value.write(noStorage));

    OV::GP::MemoryStream closed;
    EXPECT_FALSE(value.read(closed));
    EXPECT_FALSE(value.write(closed));

    const uint8_t bytes[] = {3, 0, 0, 0, 'f', 0, 'f', 0, 'f', 0};
    OV::GP::MemoryStream readOnly;
    ASSERT_TRUE(readOnly.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes, sizeof bytes));
    EXPECT_FALSE(value.write(readOnly));
    EXPECT_EQ(readOnly.storage->tell64(), 0);

    // A count beyond the bytes that are there fails the read; the value stays.
    const uint8_t truncated[] = {9, 0, 0, 0, 'f', 0};
    OV::GP::MemoryStream shortStream;
    ASSERT_TRUE(
        shortStream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, truncated, sizeof truncated));
    EXPECT_FALSE(value.read(shortStream));
    EXPECT_EQ(value.getValue(), 320u);

    ASSERT_TRUE(value.read(readOnly));
    EXPECT_EQ(value.getValue(), 4095u);
}
