// The controller metadata encoding: exact bytes for known records, the value forms at their size limits,
// the enumeration errors, and a cross-check of every record against Python's msgpack.
#include "abFramework/QbxMetadataWriter_AB.h"
#include "testing/ShellWord.h"

#include <msgpack.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace qbx::metadata::v1;
using parameter_descriptive_info::Style;
using parameter_descriptive_info::Type;
using parameter_navigation::Group;
using parameter_navigation::Section;

namespace {

// Reads hex pairs separated by blanks and stops quietly at the first word that is not hex. Texts
// split over several literals must keep a blank at each break, or two pairs would be read as one
// number.
std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    std::istringstream in(hex);
    // Reading into an unsigned char would take single characters instead of hex numbers, hence the
    // wider type and the cast.
    unsigned byte;
    while (in >> std::hex >> byte)
        out.push_back(static_cast<uint8_t>(byte));
    return out;
}

// Writes two digits per byte without blanks, a form that Python's bytes.fromhex accepts and that
// makes a failed comparison readable.
std::string toHex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        s += buf;
    }
    return s;
}

// Builds a key as msgpack's short string: one byte holding 0xa0 and the length, then the text.
// This works up to 31 characters. The 26 of "parameter_descriptive_info" give 0xba, but 32 would
// give 0xa0 again, the header of an empty string.
std::vector<uint8_t> withKey(const std::string& key) {
    std::vector<uint8_t> out{static_cast<uint8_t>(0xa0 | key.size())};
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

bool contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The structure as a Python expression; text goes through hex so no quoting can change it.
std::string py(const std::string& s) {
    // For "A" this gives bytes.fromhex('41').decode(), which Python evaluates to a str.
    return "bytes.fromhex('" + toHex({s.begin(), s.end()}) + "').decode()";
}

// The order of the keys matters: Python packs a dict in insertion order, so it must match the
// order in which the writer emits the fields. The trailing commas are valid Python.
std::string py(const Section& s) {
    std::string out = "{'name': " + py(s.name) + ", 'parameters': [";
    for (const auto& p : s.parameters)
        out += "{'id': " + std::to_string(p.id) + ", 'name': " + py(p.name) + "},";
    return out + "]}";
}

std::string py(const std::vector<Section>& sections) {
    std::string out = "[";
    for (const auto& s : sections)
        out += py(s) + ",";
    return out + "]";
}

std::string py(const Metadata& m) {
    std::vector<uint32_t> ids;
    for (const auto& e : m.descriptive_info)
        ids.push_back(e.first);
    // The table has no fixed order, while the Python dict keeps the order written here. Sorting
    // the ids makes the re-encoded bytes comparable with the writer's ascending output.
    std::sort(ids.begin(), ids.end());
    std::string out = "{'version': 1, 'parameter_descriptive_info': {";
    for (uint32_t id : ids) {
        const auto& a = m.descriptive_info.at(id);
        out += std::to_string(id) + ": {'type': " + std::to_string(static_cast<unsigned>(a.type)) +
               ", 'style': " + std::to_string(static_cast<unsigned>(a.style)) +
               ", 'value_count': " + std::to_string(a.value_count) + ", 'display_values': [";
        for (const auto& v : a.display_values)
            out += py(v) + ",";
        out += "]},";
    }
    out += "}, 'parameter_navigation': {'performance_mode': " + py(m.navigation.performance_mode) +
           ", 'groups': [";
    for (const auto& g : m.navigation.groups)
        out += "{'name': " + py(g.name) + ", 'sections': " + py(g.sections) + "},";
    return out + "]}}";
}

// Python's msgpack must decode the bytes to the structure and encode the structure to the same bytes.
void expectPythonAgrees(const Metadata& m, const std::vector<uint8_t>& bytes) {
    // The process id keeps test processes running at the same time from sharing a script. Calls
    // within one process reuse the path one after another.
    const std::string path = testing::TempDir() + "qbx_metadata_check_" + std::to_string(getpid()) + ".py";
    {
        // The enclosing block closes the stream, so the script is complete on disk before Python
        // starts.
        std::ofstream script(path);
        // Parameter ids are integer map keys, which unpackb refuses unless strict_map_key is
        // False. Calling sys.exit with a text prints it and ends with status 1, so either mismatch
        // reaches the check on the exit status.
        script << "import msgpack, sys\n"
               << "data = bytes.fromhex('" << toHex(bytes) << "')\n"
               << "expected = " << py(m) << "\n"
               << "decoded = msgpack.unpackb(data, raw=False, strict_map_key=False)\n"
               << "if decoded != expected: sys.exit('decoded differs: %r' % (decoded,))\n"
               << "if msgpack.packb(expected, use_bin_type=True) != data: sys.exit('packb differs: ' + "
                  "msgpack.packb(expected).hex())\n";
    }
    // Needs Python at this path with the msgpack module installed; if either is absent the status
    // is not zero and the test fails.
    const int status = std::system(("/usr/bin/python3 " + OV::TESTING::shellWord(path)).c_str());
    std::remove(path.c_str());
    EXPECT_EQ(status, 0);
}

// Returns the bytes after the Python comparison, so a test can go on to look for particular
// encodings in them.
std::vector<uint8_t> encodeAndCheck(const Metadata& m) {
    const auto bytes = writeQbxMetadata(m);
    expectPythonAgrees(m, bytes);
    return bytes;
}

} // namespace

TEST(QbxMetadataWriter, WorkedExampleByteForByte) {
    Metadata m;
    m.descriptive_info[7] = {Type::Toggle, Style::Power, 2, {"x", "y"}};
    m.navigation.performance_mode = {Section{"A", {{7, "B"}}}};
    const auto expected =
        fromHex("83 a7 76 65 72 73 69 6f 6e 01 ba 70 61 72 61 6d 65 74 65 72 5f 64 65 73 63 72 69 70 74 69 "
                "76 65 5f 69 6e "
                "66 6f 81 07 84 a4 74 79 70 65 02 a5 73 74 79 6c 65 03 ab 76 61 6c 75 65 5f 63 6f 75 6e 74 "
                "02 ae 64 69 73 "
                "70 6c 61 79 5f 76 61 6c 75 65 73 92 a1 78 a1 79 b4 70 61 72 61 6d 65 74 65 72 5f 6e 61 76 "
                "69 67 61 74 69 "
                "6f 6e 82 b0 70 65 72 66 6f 72 6d 61 6e 63 65 5f 6d 6f 64 65 91 82 a4 6e 61 6d 65 a1 41 aa "
                "70 61 72 61 6d "
                "65 74 65 72 73 91 82 a2 69 64 07 a4 6e 61 6d 65 a1 42 a6 67 72 6f 75 70 73 90");
    // Guards the expected text itself: fromHex stops without an error at a bad word, and a short
    // result would otherwise look like a fault in the writer.
    ASSERT_EQ(expected.size(), 166u);
    EXPECT_EQ(toHex(encodeAndCheck(m)), toHex(expected));
}

// An empty record still carries its three top-level keys, with an empty map and empty arrays as
// values. The writer encodes it although the navigation validator answers code 11 for a missing
// performance mode, so callers have to validate separately.
TEST(QbxMetadataWriter, EmptyRecord) {
    std::vector<uint8_t> expected{0x83};
    auto add = [&](std::vector<uint8_t> part) { expected.insert(expected.end(), part.begin(), part.end()); };
    add(withKey("version"));
    add({0x01});
    add(withKey("parameter_descriptive_info"));
    add({0x80});
    add(withKey("parameter_navigation"));
    add({0x82});
    add(withKey("performance_mode"));
    add({0x90});
    add(withKey("groups"));
    add({0x90});
    EXPECT_EQ(toHex(encodeAndCheck({})), toHex(expected));
}

// Picks values just past or well beyond msgpack's smallest forms: 200 exceeds the 127 of a
// one-byte integer, 40 characters exceed the 31 of a short string, 16 elements exceed the 15 of a
// short array, and 70,000 does not fit 16 bits.
TEST(QbxMetadataWriter, ValueFormsAtTheirSizeLimits) {
    Metadata m;
    const std::string forty(40, 'w');
    std::vector<std::string> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back("n" + std::to_string(i));
    m.descriptive_info[200] = {Type::Discrete, Style::Menu, 16, sixteen};
    m.descriptive_info[3] = {Type::Continuous, Style::Knob, 70000, {forty}};
    m.navigation.performance_mode = {Section{"A", {{200, "Wave"}, parameter_navigation::emptyParameter}}};
    m.navigation.groups = {Group{"G", {Section{"S", {{3, "Cut"}}}}}, Group{"H", {}}};
    const auto bytes = encodeAndCheck(m);

    // The trailing 0x84 opens the four-field map of the attributes, so the match is the id as a
    // map key and not a stray 200.
    EXPECT_TRUE(contains(bytes, {0xcc, 0xc8, 0x84})) << "id 200 as uint 8";
    // Searching for the key together with its value ties the match to that field; the value bytes
    // alone could turn up elsewhere.
    auto idKey = withKey("id");
    auto emptySlot = idKey;
    emptySlot.insert(emptySlot.end(), {0xce, 0xff, 0xff, 0xff, 0xff});
    EXPECT_TRUE(contains(bytes, emptySlot)) << "empty slot as uint 32";
    // The second byte is the length, 0x28 = 40.
    std::vector<uint8_t> str8{0xd9, 0x28};
    str8.insert(str8.end(), forty.begin(), forty.end());
    EXPECT_TRUE(contains(bytes, str8)) << "40-byte text as str 8";
    auto displayValues = withKey("display_values");
    displayValues.insert(displayValues.end(), {0xdc, 0x00, 0x10});
    EXPECT_TRUE(contains(bytes, displayValues)) << "sixteen values as array 16";
    auto valueCount = withKey("value_count");
    // Lengths and numbers are stored with the high byte first: 0x00011170 = 65,536 + 4,464 =
    // 70,000.
    valueCount.insert(valueCount.end(), {0xce, 0x00, 0x01, 0x11, 0x70});
    EXPECT_TRUE(contains(bytes, valueCount)) << "70000 as uint 32";
}

TEST(QbxMetadataWriter, DescriptiveEntriesInAscendingIdOrder) {
    Metadata m;
    // The ids are inserted out of order and lie on both sides of the changes in integer width,
    // such as 127 and 128, so the order has to follow the number and not its encoded form.
    for (uint32_t id : {90u, 5u, 4000u, 0u, 127u, 128u, 65536u})
        m.descriptive_info[id] = {Type::Bipolar, Style::Default, 0, {}};
    m.navigation.performance_mode = {Section{"", {{5, "P"}}}};
    // The Python check rebuilds the bytes from a dict in ascending order.
    const auto bytes = encodeAndCheck(m);
    Metadata rebuilt;
    // The same ids inserted in reverse: equal records must give equal bytes whatever their
    // insertion history.
    for (uint32_t id : {65536u, 128u, 127u, 0u, 4000u, 5u, 90u})
        rebuilt.descriptive_info[id] = {Type::Bipolar, Style::Default, 0, {}};
    rebuilt.navigation = m.navigation;
    EXPECT_EQ(writeQbxMetadata(rebuilt), bytes);
}

TEST(QbxMetadataWriter, EnumerationsOutOfRangeThrowBadCast) {
    Metadata badType;
    badType.descriptive_info[1] = {static_cast<Type>(5), Style::Default, 0, {}};
    // The exception type derives from std::bad_cast, which is why the style check below can expect
    // the base class.
    EXPECT_THROW(writeQbxMetadata(badType), msgpack::type_error);
    // The validator lets an unknown type through with code 0, so a caller must be ready for the
    // writer to throw even after validation.
    EXPECT_EQ(validateParameterDescriptiveInfo(badType.descriptive_info).code, 0);

    Metadata badStyle;
    badStyle.descriptive_info[1] = {Type::Continuous, static_cast<Style>(8), 0, {}};
    EXPECT_THROW(writeQbxMetadata(badStyle), std::bad_cast);

    Metadata lastValid;
    lastValid.descriptive_info[1] = {Type::BipolarDiscrete, Style::FilterType, 3, {"a", "b", "c"}};
    // Valid enumerators must still encode, so the writer cannot pass the checks above by throwing
    // on everything.
    EXPECT_NO_THROW(encodeAndCheck(lastValid));
}
