#include "product-administration/productinfo/JSONGrammar_RD3.h"
#include "product-administration/productinfo/JSONValue_RD3.h"
#include "product-administration/productinfo/UIntTextGrammar_RD3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

using namespace OV::RD3;

namespace {

const JSON::Array* rootArray(const JSON::Root& root) {
    return dynamic_cast<const JSON::Array*>(root.get());
}
const JSON::Object* rootObject(const JSON::Root& root) {
    return dynamic_cast<const JSON::Object*>(root.get());
}

std::vector<double> numbersOf(const JSON::Root& root) {
    std::vector<double> out;
    const JSON::Array* array = rootArray(root);
    if (!array) return out;
    for (const JSON::Value& v : array->elements)
        out.push_back(v.kind() == JSON::Value::Number ? *v.number() : -12345.0);
    return out;
}

} // namespace

TEST(JSONRead, AcceptsAndRejectsTheGrammarsTexts) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"{}", true},
        {"[]", true},
        {"{ }", false},
        {"[ ]", false},
        {"[\t]", false},
        {"[\n]", false},
        {"{\r\n}", false},
        {" \r\n\t[] \n", true},
        {"[1,]", false},
        {"[1,,2]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{\"a\":}", false},
        {"{\"a\" \n: 1 \"b\":2}", true},
        {"[\"a\\nb\"]", false},
        {"[\"a\\tb\"]", false},
        {"[\"a\\/b\"]", false},
        {"[\"a\\u0041\"]", false},
        {"[\"a\nb\"]", false},
        {"[\"a\rb\"]", false},
        {"[\"ab]", false},
        {"[0x10]", false},
        {"[1e400]", false}, // beyond the exponent range the real-number parser takes
        {"0x10", false},
        {"[True]", false},
        {"[NULL]", false},
        {"[true false null]", true},
        {"\xEF\xBB\xBF{}", false},
        {"{} {}", false},
        {"{}x", false},
        {"", false},
        {"   ", false},
        {"\"lone\"", true},
        {" 12 ", true},
        {"\ntrue\r", true},
        {"false", true},
        {"null", true},
    };
    for (const Case& c : cases) {
        JSON::Root root;
        EXPECT_EQ(JSON::parse(root, c.text), c.ok) << c.text;
    }
}

TEST(JSONRead, CommasAreOptionalBetweenElements) {
    for (const char* text : {"[1,2]", "[1 2]", "[1 , 2]", "[ 1 ,2 ]", "[1\n2]"}) {
        JSON::Root root;
        ASSERT_TRUE(JSON::parse(root, text)) << text;
        EXPECT_EQ(numbersOf(root), (std::vector<double>{1, 2})) << text;
    }
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, "[1.5.3]"));
    EXPECT_EQ(numbersOf(root), (std::vector<double>{1.5, 0.3}));

    ASSERT_TRUE(JSON::parse(root, "{\"a\":1 \"b\":2}"));
    EXPECT_EQ(rootObject(root)->names, (std::vector<std::string>{"a", "b"}));
}

TEST(JSONRead, NumbersFollowTheRealNumberParser) {
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, "[nan -Infinity INF +1e3 .5 5. 2E-1 nan(x) -0]"));
    const JSON::Array* a = rootArray(root);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->elements.size(), 9u);
    for (const JSON::Value& v : a->elements)
        EXPECT_EQ(v.kind(), JSON::Value::Number);
    EXPECT_TRUE(std::isnan(*a->elements[0].number()));
    EXPECT_EQ(*a->elements[1].number(), -INFINITY);
    EXPECT_EQ(*a->elements[2].number(), INFINITY);
    EXPECT_EQ(*a->elements[3].number(), 1000.0);
    EXPECT_EQ(*a->elements[4].number(), 0.5);
    EXPECT_EQ(*a->elements[5].number(), 5.0);
    EXPECT_EQ(*a->elements[6].number(), 0.2);
    EXPECT_TRUE(std::isnan(*a->elements[7].number()));
    EXPECT_TRUE(std::signbit(*a->elements[8].number()));
    // An exponent marker without digits is not taken, and the bracket is then required at it.
    EXPECT_FALSE(JSON::parse(root, "[1e]"));
}

TEST(JSONRead, NumbersAreTheNearestDouble) {
    // glibc's strtod rounds correctly; every number must come out bit for bit the same.
    std::mt19937_64 random(7);
    std::string text = "[";
    std::vector<std::string> numbers;
    for (int i = 0; i < 20000; ++i) {
        std::string n = std::to_string(random() % 100000000000ULL);
        n.insert(n.size() - std::min<std::size_t>(n.size(), random() % 18), ".");
        if (random() % 2)
            n += (random() % 2 ? "e" : "E") + std::to_string(static_cast<int>(random() % 580) - 290);
        if (random() % 3 == 0) n.insert(0, random() % 2 ? "-" : "+");
        numbers.push_back(n);
        text += n + (random() % 2 ? "," : " ");
    }
    text += "1.8e308 -1.8e308 4.9e-324 2.4e-324 1e-400 .0000000001e-310]";
    numbers.insert(numbers.end(),
                   {"1.8e308", "-1.8e308", "4.9e-324", "2.4e-324", "1e-400", ".0000000001e-310"});
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, text));
    const std::vector<double> read = numbersOf(root);
    ASSERT_EQ(read.size(), numbers.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const double expected = std::strtod(numbers[i].c_str(), nullptr);
        if (std::memcmp(&read[i], &expected, sizeof(double)) != 0 && ++wrong < 5)
            ADD_FAILURE() << numbers[i] << " read as " << read[i] << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(JSONRead, StringsKeepTheirBytesAndTwoEscapes) {
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, "[\"q\\\"b\\\\e\" \"\tt\xC3\xA9\x80\"]"));
    const JSON::Array* a = rootArray(root);
    ASSERT_EQ(a->elements.size(), 2u);
    EXPECT_EQ(*a->elements[0].text(), "q\"b\\e");
    EXPECT_EQ(*a->elements[1].text(), "\tt\xC3\xA9\x80");
}

TEST(JSONRead, ValuesOfEveryKind) {
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, "{\"t\":\"x\",\"n\":2,\"b\":false,\"z\":null,\"o\":{},\"a\":[]}"));
    const JSON::Object* o = rootObject(root);
    ASSERT_NE(o, nullptr);
    const std::pair<const char*, uint32_t> kinds[] = {{"t", 0}, {"n", 1}, {"b", 2},
                                                      {"z", 3}, {"o", 4}, {"a", 5}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(o->members.at(name).kind(), kind) << name;
    EXPECT_EQ(JSON::Value().kind(), JSON::Value::Text);

    std::string text;
    std::shared_ptr<JSON::Array> array;
    EXPECT_TRUE(o->get("t", text));
    EXPECT_EQ(text, "x");
    EXPECT_FALSE(o->get("n", text));
    EXPECT_FALSE(o->get("missing", text));
    EXPECT_TRUE(o->get("a", array));
    EXPECT_EQ(array, o->members.at("a").array()); // shared, not copied
    EXPECT_FALSE(o->get("o", array));
    EXPECT_EQ(text, "x");
}

TEST(JSONRead, ALoneValueLeavesTheRootEmpty) {
    for (const char* text : {"\"s\"", " 3.5\n", "true", "false", "null"}) {
        JSON::Root root = std::make_unique<JSON::Object>();
        EXPECT_TRUE(JSON::parse(root, text)) << text;
        EXPECT_EQ(root, nullptr) << text;
    }
}

TEST(JSONRead, RepeatedMembersKeepTheFirstValue) {
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, "{\"k\":1,\"j\":3,\"k\":2}"));
    const JSON::Object* o = rootObject(root);
    EXPECT_EQ(o->names, (std::vector<std::string>{"k", "j", "k"}));
    EXPECT_EQ(*o->members.at("k").number(), 1.0);
    EXPECT_EQ(o->members.size(), 2u);
}

TEST(JSONRead, ContainersCarryTheNameTheyWereOpenedUnder) {
    JSON::Root root;
    ASSERT_TRUE(JSON::parse(root, "{\"k\":[{\"x\":1}],\"after\":{\"y\":[2]}}"));
    const JSON::Object* o = rootObject(root);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->names, (std::vector<std::string>{"k", "after"}));
    std::shared_ptr<JSON::Array> k;
    ASSERT_TRUE(o->get("k", k));
    EXPECT_EQ(k->name, "k");
    EXPECT_EQ(k->parent, o);
    ASSERT_EQ(k->elements.size(), 1u);
    auto inner = k->elements[0].object();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->name, "k");
    EXPECT_EQ(inner->parent, k.get());
    EXPECT_EQ(*inner->members.at("x").number(), 1.0);
    auto after = o->members.at("after").object();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->name, "after");
    EXPECT_EQ(after->members.at("y").array()->name, "y");
}

TEST(JSONRead, AFailedReadKeepsTheRootBuiltSoFar) {
    JSON::Root root;
    EXPECT_FALSE(JSON::parse(root, "{\"a\":1} {\"b\":2}"));
    ASSERT_NE(rootObject(root), nullptr);
    EXPECT_EQ(rootObject(root)->names, (std::vector<std::string>{"a"}));

    // Nested containers open at the failure are freed (the sanitizer build checks for leaks).
    EXPECT_FALSE(JSON::parse(root, "{\"a\":[{\"b\":[1,{\"c\":\"x\"]}"));
    ASSERT_NE(rootObject(root), nullptr);
    EXPECT_TRUE(rootObject(root)->members.empty());

    // A new read releases the old tree first.
    EXPECT_TRUE(JSON::parse(root, "[]"));
    EXPECT_NE(rootArray(root), nullptr);
}

TEST(JSONRead, NestingIsBounded) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    JSON::Root root;
    EXPECT_TRUE(JSON::parse(root, nested(256)));
    EXPECT_FALSE(JSON::parse(root, nested(257)));
    EXPECT_FALSE(JSON::parse(root, std::string(100000, '[')));
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(JSON::parse(root, objects));
}

TEST(JSONRead, ReadsWholeFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("ov_pa_json_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    JSON::Root root = std::make_unique<JSON::Array>();
    const JSON::ObjectBase* before = root.get();
    EXPECT_FALSE(JSON::readFile(root, dir / "missing.json"));
    EXPECT_FALSE(JSON::readFile(root, write("empty.json", "")));
    EXPECT_FALSE(JSON::readFile(root, dir)); // a folder
    EXPECT_EQ(root.get(), before);

    ASSERT_TRUE(JSON::readFile(root, write("good.json", "{\"name\":\"Pads\",\"list\":[1,2]}\r\n")));
    std::string name;
    ASSERT_NE(rootObject(root), nullptr);
    EXPECT_TRUE(rootObject(root)->get("name", name));
    EXPECT_EQ(name, "Pads");
    EXPECT_FALSE(JSON::readFile(root, write("bad.json", "{\"name\" \"Pads\"}")));
    std::filesystem::remove_all(dir);
}

TEST(UIntText, AcceptsDecimalAndLowerCaseHexOnly) {
    struct Case {
        std::string text;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"42", true, 42},
        {"0", true, 0},
        {"007", true, 7},
        {"0x1F", true, 31},
        {"0x1f", true, 31},
        {"0x001F", true, 31},
        {"0x00000000000000FF", true, 255},
        {"4294967295", true, 4294967295u},
        {"0xFFFFFFFF", true, 4294967295u},
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"0X1F", false, 0},
        {"0x", false, 0},
        {"+1", false, 0},
        {"-1", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"0x1Fg", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t out = 777;
        EXPECT_EQ(parseUIntText(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 777u) << c.text;
    }
}

TEST(UIntText, EachThreadHasItsOwnGrammar) {
    UIntTextGrammar* mine = &UIntTextGrammar::forThisThread();
    UIntTextGrammar* other = nullptr;
    std::thread([&] {
        other = &UIntTextGrammar::forThisThread();
        uint32_t v = 0;
        EXPECT_TRUE(parseUIntText("0x10", v));
        EXPECT_EQ(v, 16u);
    }).join();
    EXPECT_NE(mine, other);
}

TEST(JSONGrammar, BrokenExpectationsNameTheRuleExpected) {
    struct Case {
        std::string text;
        std::string expected;
        std::size_t position;
    };
    const Case cases[] = {
        {"[\"ab]", "Quote", 5},           {"[\"a\nb\"]", "Quote", 3},  {"{\"a\":}", "Value", 5},
        {"{\"a\" 1}", "literal-char", 5}, {"[1,]", "literal-char", 2}, {"[\"\\n\"]", "symbols", 3},
        {"{ }", "literal-char", 1},
    };
    for (const Case& c : cases) {
        JSON::Root root;
        JSON::Grammar grammar(root);
        try {
            grammar.run(c.text.data(), c.text.data() + c.text.size());
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const boost::spirit::qi::expectation_failure<const char*>& e) {
            EXPECT_EQ(e.what_.tag, c.expected) << c.text;
            EXPECT_EQ(static_cast<std::size_t>(e.first - c.text.data()), c.position) << c.text;
        }
    }
}
