// The value tree of the JSON-like documents of content libraries (resource lists, category files):
// tagged values, and object and array nodes that share their children. A tree is built and read by one
// thread; only the reference counts of the shared nodes are atomic.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OV::RD3::JSON {

class Object;
class Array;

// Kind numbers are stable: callers test them.
class Value {
public:
    enum Kind : uint32_t { Text = 0, Number = 1, Bool = 2, Null = 3, ObjectKind = 4, ArrayKind = 5 };
    // Reported only while a kind change is interrupted by an exception.
    static constexpr uint32_t changingKind = 255;

    Value() = default; // an empty text
    explicit Value(std::string text) : data(std::move(text)) {}
    explicit Value(double number) : data(number) {}
    explicit Value(bool flag) : data(flag) {}
    explicit Value(std::nullptr_t) : data(std::monostate{}) {}
    explicit Value(std::shared_ptr<Object> object) : data(std::move(object)) {}
    explicit Value(std::shared_ptr<Array> array) : data(std::move(array)) {}

    uint32_t kind() const {
        return data.valueless_by_exception() ? changingKind : static_cast<uint32_t>(data.index());
    }

    // Null (or a different kind) when the value is not of that kind.
    const std::string* text() const { return std::get_if<0>(&data); }
    const double* number() const { return std::get_if<1>(&data); }
    const bool* boolean() const { return std::get_if<2>(&data); }
    std::shared_ptr<Object> object() const;
    std::shared_ptr<Array> array() const;

private:
    std::variant<std::string, double, bool, std::monostate, std::shared_ptr<Object>, std::shared_ptr<Array>>
        data;
};

class ObjectBase {
public:
    virtual ~ObjectBase() = default;

    // The enclosing container while the tree is built; null for the root. Not owning.
    ObjectBase* parent = nullptr;
    // The member name current when the container was opened; empty for the root.
    std::string name;
};

class Object : public ObjectBase {
public:
    // True with the text when the member exists and holds a text.
    bool get(const std::string& memberName, std::string& out) const;
    // True with the shared array when the member exists and holds an array.
    bool get(const std::string& memberName, std::shared_ptr<Array>& out) const;
    // Lists the name again; the first value stored under a name is kept.
    void set(const std::string& memberName, const Value& value);

    std::vector<std::string> names;
    std::map<std::string, Value> members;
};

class Array : public ObjectBase {
public:
    std::vector<Value> elements;
};

// The root slot of a read: the root object or array, or nothing.
using Root = std::unique_ptr<ObjectBase>;

// Reads the whole file and parses it. False without touching the root when the file cannot be opened
// or is empty.
bool readFile(Root& root, const std::filesystem::path& path);
// Frees what the root holds, then parses the bytes. True only when the whole text is one document; the
// root holds what was built whatever the answer, and a top-level text, number, boolean or null leaves
// it empty.
bool parse(Root& root, std::string_view bytes);

} // namespace OV::RD3::JSON
