// The descriptor generator on rows of its own: bad rows and tables stop it with the file and
// line and what is wrong; good ones give the header and source, rewritten only when they change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Runs the generator as a separate process on a directory tree private to the running test: rows
// go to "in", generated files to "out", and error output to "errors". Tests write input, call
// run() and then look at its status, the error text and the files.
class DescriptorGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        // OV_TEST_TMP overrides the system's temporary directory. The test's own name is part of
        // the path, so two tests of this fixture do not share files.
        const char* tmp = std::getenv("OV_TEST_TMP");
        dir_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
               ("descgen-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left, since TearDown would not have run
        // then. An old header would upset the checks that look for its absence.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "in");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& file, const std::string& text) {
        // The stream is a temporary, so it is closed at the end of this statement and the text is
        // on disk before run() starts the generator. Writing the same file name again replaces its
        // content.
        std::ofstream(dir_ / "in" / file) << text;
    }

    // The generator's exit status; its error text in `errors`. With registrations, the
    // registration rows are read instead of the descriptor rows.
    int run(bool registrations = false) {
        // The paths stand in single quotes so that the shell keeps a path with spaces as one
        // argument. Redirecting error output to a file is what makes the messages readable
        // afterwards.
        const std::string command = std::string("'") + OV_DESCGEN + "' " +
                                    (registrations ? "--registrations '" : "'") + (dir_ / "in").string() +
                                    "' '" + (dir_ / "out").string() + "' 2>'" + (dir_ / "errors").string() +
                                    "'";
        const int status = std::system(command.c_str());
        // The generator has ended by now, so its messages are complete. They replace those of an
        // earlier run.
        std::ifstream in(dir_ / "errors");
        errors.assign(std::istreambuf_iterator<char>(in), {});
        // std::system returns a wait status, not an exit code, and WEXITSTATUS has meaning only
        // after a normal exit. A generator killed by a signal gives -1, which matches neither the
        // 0 nor the 1 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path header() const { return dir_ / "out/importer/descriptors/GeneratedDescriptors_V2IMPORT.h"; }
    fs::path registrations() const {
        return dir_ / "out/importer/parameters/GeneratedRegistrations_V2IMPORT.cpp";
    }

    fs::path dir_;
    std::string errors;
};

// A valid row has ten columns, so nine bars; the last column, for extras, may be left empty as
// here.
const char* const goodRow = "DETAIL::XVariableProperties | BoolVariablePropertiesBase<0> | 4 \"X\" | false | "
                            "true | false | 1 | - | - |\n";

TEST_F(DescriptorGenerator, BadInputNamesFileLineAndFault) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"a.rows", "# c\nX | Y | - | - | - | - | - | - | -\n", "a.rows:2: a row has 10 columns"},
        {"a.rows", "X | Y | 4 \"A\" | - | - | - | - | - | - | shiny\n", "a.rows:1: unknown extra shiny"},
        {"a.rows", "X | Y | 4 \"A\" | - | - | - | - | - | - | displayName=9\n",
         "displayName key 9 is not one"},
        {"a.rows", "X | Y | 4 \"A | - | - | - | - | - | - |\n", "unterminated text"},
        {"a.rows", "X | FloatVariablePropertiesMinMaxDef | - | - | 1 | 0 | - | - | - |\n",
         "needs min, max and default"},
        {"a.rows", "X | RegisteredIntTypeVariableProperties<T> | - | 0 | 0 | 0 | 0 | - | - |\n",
         "no value table T"},
        {"a.rows", "X | Y | - | - | - | - | - | - | - |\nX | Y | - | - | - | - | - | - | - |\n", "twice"},
        {"a.tables", "table T\n0 \"A\"\n", "table without end"},
        {"a.tables", "table T\nzero \"A\"\nend\n", "a.tables:2: a table line is"},
        {"a.tables", "table T\nrange 3 1 \"\" 0\nend\n", "empty range"},
        {"a.tables", "table T\nrange a 1 \"\" 0\nend\n", "a.tables:2: range FROM TO"},
        {"a.tables", "table T\nrange 0 1 \"K\"\nend\n", "range needs an offset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cases use different file names, so without this a faulty a.rows would still be there
        // when an a.tables case runs, and its message could come first.
        fs::remove_all(dir_ / "in");
        fs::create_directories(dir_ / "in");
        write(c.file, c.text);
        // Exactly 1 is expected, so a crash, which run() reports as -1, does not pass for a
        // reported fault.
        EXPECT_EQ(run(), 1);
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
        // Bad input must not leave a header behind that a build could pick up.
        EXPECT_FALSE(fs::exists(header()));
    }
}

TEST_F(DescriptorGenerator, OutputIsRewrittenOnlyWhenItChanges) {
    write("a.rows", goodRow);
    ASSERT_EQ(run(), 0) << errors;
    ASSERT_TRUE(fs::exists(header()));
    const auto first = fs::last_write_time(header());
    // Moves the time back an hour so that a rewrite shows. Two writes close together could get the
    // same time on a file system with coarse timestamps, and the test would miss the second.
    fs::last_write_time(header(), first - std::chrono::hours(1));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fs::last_write_time(header()), first - std::chrono::hours(1));

    // Adds a second rows file next to the first. The header must now change and hold the classes
    // of both files, as the two searches at the end confirm.
    write(
        "b.rows",
        "DETAIL::YVariableProperties | TriggerVariableProperties | - | false | true | false | 1 | - | - |\n");
    ASSERT_EQ(run(), 0);
    EXPECT_NE(fs::last_write_time(header()), first - std::chrono::hours(1));
    std::ifstream in(header());
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("class XVariableProperties : public BoolVariablePropertiesBase<0>"),
              std::string::npos);
    EXPECT_NE(text.find("class YVariableProperties : public TriggerVariableProperties"), std::string::npos);
}

// The same scheme for registration rows, with faults in most columns. The first case has nine
// columns instead of ten; id 4294967296 is 2^32, one more than 32 bits hold; 'abc' has three
// characters, whereas a valid quoted id such as 'byps' has four. Two rows of one function may not
// share an id, and the second of them is the one reported.
TEST_F(DescriptorGenerator, BadRegistrationRowsNameFileLineAndFault) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"X.registerProperties | 1 | 0 | K | static D | - | - | - | -\n",
         "a.registrations:1: expected 10 columns"},
        {"X.init | 1 | 0 | K | static D | - | - | - | - | -\n", "CLASS.registerParameters or"},
        {"X.registerProperties | 2 | 0 | K | static D | - | - | - | - | -\n", "position 2 out of order"},
        {"X.registerProperties | 1 | 'abc' | K | static D | - | - | - | - | -\n", "bad id: 'abc'"},
        {"X.registerProperties | 1 | 4294967296 | K | static D | - | - | - | - | -\n", "bad id"},
        {"X.registerProperties | 1 | 0 | K | global D | - | - | - | - | -\n", "descriptor must be"},
        {"X.registerProperties | 1 | 0 | K | set D | - | - | - | - | -\n", "SET.member"},
        {"X.registerProperties | 1 | 0 | K | static D | - | 0x2z | - | - | -\n", "bad flags: 0x2z"},
        {"X.registerProperties | 1 | 0 | K | static D | - | - | 0x4000 | - | -\n", "+FLAGS or -FLAGS"},
        {"X.registerProperties | 1 | 0 | K | static D | a::b | - | - | - | -\n", "bad role name"},
        {"X.registerProperties | 1 | 0 | K | static D | - | - | - | yes | -\n", "first or -"},
        {"X.registerProperties | 1 | 0 | K | static D | - | - | - | - | -\n"
         "X.registerProperties | 2 | 0 | K | static D | - | - | - | - | -\n",
         "a.registrations:2: id 0u twice"},
        {"include nothing\n", "expected a quoted text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(dir_ / "in");
        fs::create_directories(dir_ / "in");
        // The suffix differs from the descriptor rows', and run(true) below selects the matching
        // mode.
        write("a.registrations", c.text);
        EXPECT_EQ(run(true), 1);
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(registrations()));
    }
}

// Compares the generated source with a list of statements in sequence, because the order in which
// a variable gets its flags and id, is added and is initialised is part of what the rows promise.
TEST_F(DescriptorGenerator, RegistrationRowsBecomeTheStepsInOrder) {
    // Row 1 fills most columns. 'byps' becomes a number with its first character in the highest
    // byte: 0x62797073 is 1652125811. "0x1 0x2" gives two separate flag statements before the id,
    // and "-0x2?fixed" clears a flag if fixed holds. In row 2, "?!fixed" negates the condition,
    // "noinit" drops the initialise call and "wanted" guards the whole registration.
    write(
        "a.registrations",
        "include \"x/X.h\"\n"
        "X.registerParameters | 1 | 'byps' | InParameterFinal<bool> | static DETAIL::B | get,set | 0x1 0x2 | "
        "+0x1000 -0x2?fixed | first | -\n"
        "X.registerParameters | 2 | 7 | SimpleParameter<float> | shared S | - | 0x2002?!fixed | noinit | - | "
        "wanted\n");
    ASSERT_EQ(run(true), 0) << errors;
    std::ifstream in(registrations());
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Row 1: descriptor, variable with its bindings, flags before, id, add, written first,
    // initialise (a parameter), then the flags after.
    const char* const steps[] = {
        "void registerParameters(X& self, VariableOwner& owner) {",
        "static DETAIL::B descriptor;",
        "new InParameterFinal<bool>(descriptor, RegistrationBindings<X>::get(self), "
        "RegistrationBindings<X>::set(self));",
        "variable->setFlags(variable->flags() | 0x1u);",
        "variable->setFlags(variable->flags() | 0x2u);",
        "variable->setId(1652125811u);", // 'byps'
        "owner.addVariable(variable);",
        "owner.addWriteOrderId(1652125811u);",
        "variable->initialise();",
        "variable->setFlags(variable->flags() | 0x1000u);",
        "if (RegistrationBindings<X>::fixed(self)) variable->setFlags(variable->flags() & ~0x2u);",
        // Row 2: only when its condition holds, a shared descriptor, no initialise.
        "if (RegistrationBindings<X>::wanted(self)) {",
        "auto& descriptor = S::instance();",
        "if (!RegistrationBindings<X>::fixed(self)) variable->setFlags(variable->flags() | 0x2002u);",
        "variable->setId(7u);",
        "owner.addVariable(variable);",
    };
    // Each search starts where the previous step was found, so a step that exists but comes too
    // early is not accepted. The repeated addVariable line is thereby matched in row 2 and not
    // again in row 1.
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = text.find(step, at);
        // Must be fatal: npos as the next starting point would make the remaining searches fail as
        // well and bury the step that is really missing.
        ASSERT_NE(found, std::string::npos) << step << "\n" << text;
        at = found;
    }
    // The position now stands at row 2's addVariable, so row 1's initialise lies before it and
    // does not count. Nothing after it may initialise, as "noinit" asks.
    EXPECT_EQ(text.find("variable->initialise();", at), std::string::npos);
    // The include line of the rows belongs in the generated header, not just in the source.
    std::ifstream h(dir_ / "out/importer/parameters/GeneratedRegistrations_V2IMPORT.h");
    const std::string header(std::istreambuf_iterator<char>(h), {});
    EXPECT_NE(header.find("#include \"x/X.h\""), std::string::npos);
}

} // namespace
