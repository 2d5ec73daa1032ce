// The value tree of the JSON-like documents: member access and the file read.
#include "product-administration/productinfo/JSONValue_RD3.h"

#include "gp/FileStorage_GP.h"

namespace OV::RD3::JSON {

// Gives access to tree values by kind and loads a file into memory for parse. The indexes 4 and 5
// used here are positions in the variant, which must stay in step with the Kind numbers. The
// member getters check the kind first and leave the output untouched on a miss.
std::shared_ptr<Object> Value::object() const {
    const auto* p = std::get_if<4>(&data);
    return p ? *p : nullptr;
}

std::shared_ptr<Array> Value::array() const {
    const auto* p = std::get_if<5>(&data);
    return p ? *p : nullptr;
}

bool Object::get(const std::string& memberName, std::string& out) const {
    auto it = members.find(memberName);
    if (it == members.end() || it->second.kind() != Value::Text) return false;
    out = *it->second.text();
    return true;
}

bool Object::get(const std::string& memberName, std::shared_ptr<Array>& out) const {
    auto it = members.find(memberName);
    if (it == members.end() || it->second.kind() != Value::ArrayKind) return false;
    out = it->second.array();
    return true;
}

// Setting "a" to 1 and then to 2 leaves "a" twice in names and 1 as its value.
void Object::set(const std::string& memberName, const Value& value) {
    names.push_back(memberName);
    members.emplace(memberName, value);
}

bool readFile(Root& root, const std::filesystem::path& path) {
    std::string bytes;
    try {
        GP::FileStorage file;
        if (!file.open(path, 1)) return false;
        file.seek64(0, GP::IStorage::FromEnd);
        const int64_t size = file.tell64();
        if (size <= 0) return false;
        bytes.resize(static_cast<std::size_t>(size));
        file.seek64(0, GP::IStorage::FromStart);
        // Shrinks to the bytes really read, since zero bytes left after a short read would make
        // the whole-text match fail.
        bytes.resize(static_cast<std::size_t>(file.read(bytes.data(), bytes.size())));
    } catch (const std::exception&) {
        return false;
    }
    return parse(root, bytes);
}

} // namespace OV::RD3::JSON
