// Build-time generator of the importer's descriptor classes. Reads the descriptor rows (*.rows)
// and value tables (*.tables) of one folder and writes one header and one source: a thin class
// per row whose constructor runs the family constructor, enters the names, sets unit and format
// and then the row's extras; the value-table classes; the shared-instance accessors; and the
// catalogue (name, family, expected values, factory) that the tests walk. Standard library only,
// so it builds before everything it feeds. With --registrations it reads the registration rows
// (*.registrations) instead and writes the registration functions of the importer's objects. Files are
// rewritten only when their text changes.
#include "platform/folders/ReplaceFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits at the separator outside double quotes.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && quoted && i + 1 < s.size()) {
            cur += c;
            cur += s[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == sep && !quoted) {
            parts.push_back(trim(cur));
            cur.clear();
        } else
            cur += c;
    }
    if (quoted) throw InputError("unterminated text");
    parts.push_back(trim(cur));
    return parts;
}

// A quoted text as written ("..."), checked to be one literal.
std::string literal(const std::string& s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') throw InputError("expected a quoted text: " + s);
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '"') throw InputError("stray quote in " + s);
        if (s[i] == '\\') ++i;
    }
    return s;
}

bool isIdentifierPath(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':')) return false;
    return true;
}

struct Name {
    std::string key;
    std::string text; // quoted
};

struct Row {
    std::string where; // file:line
    std::string cls;   // relative to OV::V2IMPORT::DESC
    std::string family;
    std::vector<Name> names;
    std::string min, max, def, steps, unit, format;
    std::vector<std::string> displayKeys;
    bool setDefault = false, publisher = false, shared = false, isInline = false, member = false;
    bool hasDefault = false, noReadBack = false;
    std::string valueType, text, stepKind, external, set, table;
};

struct TableValue {
    std::string value;
    std::string name; // quoted, or empty for generated names
    bool isDefault = false;
};

struct Table {
    std::string where;
    std::string cls;
    std::vector<std::string> lines; // C++ statements of the builder
    bool shared = false;
};

std::pair<std::string, std::string> splitScope(const std::string& path) {
    const auto at = path.rfind("::");
    if (at == std::string::npos) return {"", path};
    return {path.substr(0, at), path.substr(at + 2)};
}

// Scopes are relative to OV::V2IMPORT::DESC, except PUBLIC (OV::V2IMPORT::PUBLIC) and OV.
std::string nsOf(const std::string& scope) {
    if (scope.empty()) return "OV::V2IMPORT::DESC";
    if (scope.rfind("OV::", 0) == 0) return scope;
    if (scope == "PUBLIC" || scope.rfind("PUBLIC::", 0) == 0) return "OV::V2IMPORT::" + scope;
    return "OV::V2IMPORT::DESC::" + scope;
}

std::string fq(const std::string& path) {
    auto [scope, name] = splitScope(path);
    return nsOf(scope) + "::" + name;
}

std::string orDash(const std::string& s) {
    return s == "-" ? std::string{} : s;
}

// Families that take the row's minimum, maximum and default as constructor arguments.
bool takesArguments(const std::string& family) {
    static const std::set<std::string> f{
        "FloatVariablePropertiesMinMaxDef",   "HertzVariablePropertiesBase",
        "ExponentialFloatVariableProperties", "SquareFloatVariableProperties",
        "CubicFloatVariableProperties",       "DBFloatVariableProperties",
        "CompressionRatioVariableProperties", "NumericVariablePropertiesBase<float>"};
    return f.count(family) != 0;
}

std::string floatLiteral(const std::string& s) {
    if (s.find_first_of(".eE") == std::string::npos) return s + ".0f";
    return s + "f";
}

Row parseRow(const std::string& line, const std::string& where) {
    const auto cols = split(line, '|');
    if (cols.size() != 10) throw InputError("a row has 10 columns, this one " + std::to_string(cols.size()));
    Row r;
    r.where = where;
    r.cls = cols[0];
    r.family = cols[1];
    if (!isIdentifierPath(r.cls)) throw InputError("bad class name " + r.cls);
    if (cols[2] != "-") {
        for (const auto& n : split(cols[2], ';')) {
            const auto sp = n.find(' ');
            if (sp == std::string::npos) throw InputError("a name is KEY \"TEXT\": " + n);
            Name name{trim(n.substr(0, sp)), literal(trim(n.substr(sp + 1)))};
            if (name.key.find_first_not_of("0123456789") != std::string::npos)
                throw InputError("a name key is a number: " + name.key);
            r.names.push_back(name);
        }
    }
    r.min = cols[3];
    r.max = cols[4];
    r.def = cols[5];
    r.steps = cols[6];
    r.unit = cols[7] == "-" ? "" : literal(cols[7]);
    r.format = cols[8] == "-" ? "" : literal(cols[8]);
    std::istringstream extras(cols[9]);
    for (std::string tok; extras >> tok;) {
        const auto eq = tok.find('=');
        const std::string key = tok.substr(0, eq);
        const std::string val = eq == std::string::npos ? "" : tok.substr(eq + 1);
        if (key == "displayName") {
            std::istringstream keys(val);
            for (std::string k; std::getline(keys, k, ',');) {
                if (std::none_of(r.names.begin(), r.names.end(), [&](const Name& n) { return n.key == k; }))
                    throw InputError("displayName key " + k + " is not one of the names");
                r.displayKeys.push_back(k);
            }
        } else if (key == "default")
            r.setDefault = true;
        else if (key == "publisher")
            r.publisher = true;
        else if (key == "shared")
            r.shared = true;
        else if (key == "inline")
            r.isInline = true;
        else if (key == "member")
            r.member = true;
        else if (key == "hasDefault")
            r.hasDefault = true;
        else if (key == "noReadBack")
            r.noReadBack = true;
        else if (key == "value")
            r.valueType = val;
        else if (key == "text")
            r.text = val;
        else if (key == "stepKind")
            r.stepKind = val;
        else if (key == "external")
            r.external = val;
        else if (key == "set")
            r.set = val;
        else if (key == "table")
            r.table = val;
        else
            throw InputError("unknown extra " + key);
    }
    const auto lt = r.family.find('<');
    if (r.family.rfind("RegisteredIntTypeVariableProperties<", 0) == 0) {
        r.table = r.family.substr(lt + 1, r.family.size() - lt - 2);
        if (r.valueType.empty()) r.valueType = "int";
    }
    if (!r.set.empty() && r.set.find('.') == std::string::npos) throw InputError("set=SET.member");
    if (takesArguments(r.family) && (r.min == "-" || r.max == "-" || r.def == "-"))
        throw InputError("family " + r.family + " needs min, max and default");
    return r;
}

Table parseTable(std::istream& in, const std::string& header, const std::string& file, int& lineNo,
                 std::string& current) {
    Table t;
    t.where = file + ":" + std::to_string(lineNo);
    t.cls = trim(header.substr(5));
    if (!isIdentifierPath(t.cls)) throw InputError("bad table name " + t.cls);
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        current = file + ":" + std::to_string(lineNo);
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line == "end") return t;
        if (line == "shared") {
            t.shared = true;
            continue;
        }
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "range") {
            // range FROM TO "PREFIX" OFFSET [default]: names PREFIX + (value + OFFSET)
            long from = 0, to = 0, offset = 0;
            if (!(words >> from >> to)) throw InputError("range FROM TO \"PREFIX\" OFFSET");
            std::string rest;
            std::getline(words, rest);
            rest = trim(rest);
            const auto close = rest.find('"', 1);
            if (rest.empty() || rest[0] != '"' || close == std::string::npos)
                throw InputError("range FROM TO \"PREFIX\" OFFSET");
            const std::string prefix = rest.substr(0, close + 1);
            std::istringstream tail(rest.substr(close + 1));
            std::string flag;
            if (!(tail >> offset)) throw InputError("range needs an offset");
            tail >> flag;
            if (!flag.empty() && flag != "default") throw InputError("unknown range flag " + flag);
            if (to < from) throw InputError("empty range");
            t.lines.push_back("for (int value = " + std::to_string(from) +
                              "; value <= " + std::to_string(to) + "; ++value) addValue(value, std::string(" +
                              prefix + ") + std::to_string(value + (" + std::to_string(offset) + ")), " +
                              (flag == "default" ? "value == " + std::to_string(from) : "false") + ");");
            continue;
        }
        long value = 0;
        try {
            std::size_t used = 0;
            value = std::stol(first, &used);
            if (used != first.size()) throw InputError("");
        } catch (const std::exception&) {
            throw InputError("a table line is VALUE \"NAME\" [default], range ..., shared or end");
        }
        std::string rest;
        std::getline(words, rest);
        rest = trim(rest);
        bool isDefault = false;
        if (rest.size() > 8 && rest.substr(rest.size() - 7) == "default" && rest[rest.size() - 8] != '"') {
            isDefault = true;
            rest = trim(rest.substr(0, rest.size() - 7));
        }
        t.lines.push_back("addValue(" + std::to_string(value) + ", " + literal(rest) + ", " +
                          (isDefault ? "true" : "false") + ");");
    }
    throw InputError("table without end");
}

std::string baseOf(const Row& r) {
    if (!r.table.empty()) return "RegisteredIntTypeVariableProperties<" + r.valueType + ">";
    return r.family;
}

std::string quoteCpp(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void writeIfChanged(const fs::path& path, const std::string& text) {
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::stringstream buf;
            buf << old.rdbuf();
            if (buf.str() == text) return;
        }
    }
    fs::create_directories(path.parent_path());
    // Durable, so that a build cut short never leaves a torn source that a later build takes as current.
    const auto replaced = OV::PLATFORM::replaceFile(path, text);
    if (!replaced) throw std::runtime_error("cannot write " + path.string() + ": " + replaced.failure);
}

// Groups consecutive declarations by namespace.
struct NamespacedText {
    std::vector<std::pair<std::string, std::string>> blocks;
    void add(const std::string& ns, const std::string& text) {
        if (!blocks.empty() && blocks.back().first == ns)
            blocks.back().second += text;
        else
            blocks.emplace_back(ns, text);
    }
    std::string str() const {
        std::string out;
        for (const auto& [ns, text] : blocks)
            out += "namespace " + ns + " {\n\n" + text + "} // namespace " + ns + "\n\n";
        return out;
    }
};

std::string classBody(const Row& r, const std::map<std::string, Table>& tables) {
    auto [scope, name] = splitScope(r.cls);
    std::ostringstream o;
    const std::string base = baseOf(r);
    o << "class " << name << " : public " << base << " {\npublic:\n";
    o << "    " << name << "()";
    if (takesArguments(r.family))
        o << " : " << base << "(" << floatLiteral(r.min) << ", " << floatLiteral(r.max) << ", "
          << floatLiteral(r.def) << ")";
    else if (!r.table.empty()) {
        const auto& t = tables.at(r.table);
        o << " : " << base << "(" << (t.shared ? "&" + fq(t.cls) + "::instance()" : "valueTable()") << ")";
    }
    o << " {\n";
    for (const auto& n : r.names) {
        o << "        this->names[" << n.key << "] = " << n.text << ";\n";
    }
    if (!r.unit.empty()) o << "        this->unit = " << r.unit << ";\n";
    if (!r.format.empty()) o << "        this->format = " << r.format << ";\n";
    for (const auto& k : r.displayKeys)
        o << "        this->displayName = &this->names[" << k << "];\n";
    if (r.setDefault) {
        std::string v = r.def;
        if (r.family.find("Float") != std::string::npos || r.family.find("Percent") != std::string::npos ||
            r.family.find("Pan") != std::string::npos || r.family.find("Width") != std::string::npos)
            v = floatLiteral(v);
        else if (r.family.find("BeatTickTime") != std::string::npos && v.find(':') != std::string::npos)
            v = "AB::BeatTickTime(" + v.substr(0, v.find(':')) + ", " + v.substr(v.find(':') + 1) + ")";
        o << "        this->hasDefault = false;\n        this->defaultValue = " << v
          << ";\n        this->hasDefault = true;\n";
    }
    if (r.hasDefault) o << "        this->hasDefault = true;\n";
    if (!r.stepKind.empty()) o << "        this->stepKind = " << r.stepKind << ";\n";
    if (r.publisher) o << "        this->createPublisher();\n";
    o << "    }\n";
    if (r.shared) o << "    static " << name << "& instance();\n";
    if (!r.text.empty())
        o << "    bool valueToString(float value, std::string& text) const override {\n        return "
          << r.text << "(*this, value, text);\n    }\n";
    if (!r.table.empty() && !tables.at(r.table).shared)
        o << "\nprivate:\n    static const RegisteredIntType<int>* valueTable() {\n        static const "
          << fq(r.table) << " table;\n        return &table;\n    }\n";
    o << "};\n\n";
    return o.str();
}

std::string rowKey(const Row& r) {
    return r.set.empty() ? fq(r.cls) : r.set;
}

// ---- Registration rows ----

struct RegistrationRow {
    std::string where;
    std::string cls, function;
    int position = 0;
    std::string id; // a C++ number literal
    std::string kind;
    std::string descriptor; // C++ expression
    bool staticDescriptor = false;
    std::string staticClass;
    std::vector<std::string> bindings;
    std::vector<std::pair<std::string, std::string>> before;       // flags, condition
    std::vector<std::tuple<char, std::string, std::string>> after; // + or -, flags, condition
    bool noInit = false;
    bool writtenFirst = false;
    std::string condition;
};

std::string bindingCall(const std::string& cls, const std::string& role) {
    if (!isIdentifierPath(role) || role.find(':') != std::string::npos)
        throw InputError("bad role name: " + role);
    return "RegistrationBindings<" + cls + ">::" + role + "(self)";
}

// A condition: ROLE or !ROLE, answered by the class's bindings.
std::string conditionCall(const std::string& cls, const std::string& c) {
    if (!c.empty() && c[0] == '!') return "!" + bindingCall(cls, c.substr(1));
    return bindingCall(cls, c);
}

std::string flagNumber(const std::string& s) {
    if (s.empty()) throw InputError("empty flags");
    std::size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(s, &used, 0);
    } catch (const std::exception&) {
        throw InputError("bad flags: " + s);
    }
    if (used != s.size() || v > 0xffffffffUL) throw InputError("bad flags: " + s);
    return "0x" + [&] {
        std::ostringstream o;
        o << std::hex << v;
        return o.str();
    }() + "u";
}

// 'abcd' (most significant byte first) or a decimal number.
std::string idNumber(const std::string& s) {
    if (s.size() == 6 && s.front() == '\'' && s.back() == '\'') {
        std::uint32_t v = 0;
        for (int i = 1; i <= 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        return std::to_string(v) + "u";
    }
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 10 ||
        std::stoull(s) > 0xffffffffULL)
        throw InputError("bad id: " + s);
    return s + "u";
}

std::pair<std::string, std::string> splitCondition(const std::string& item) {
    const auto q = item.find('?');
    if (q == std::string::npos) return {item, {}};
    return {item.substr(0, q), item.substr(q + 1)};
}

RegistrationRow parseRegistration(const std::string& line, const std::string& where) {
    const auto cols = split(line, '|');
    if (cols.size() != 10) throw InputError("expected 10 columns, found " + std::to_string(cols.size()));
    RegistrationRow r;
    r.where = where;
    const auto dot = cols[0].rfind('.');
    if (dot == std::string::npos) throw InputError("owner must be CLASS.function");
    r.cls = cols[0].substr(0, dot);
    r.function = cols[0].substr(dot + 1);
    if (!isIdentifierPath(r.cls) ||
        (r.function != "registerParameters" && r.function != "registerProperties"))
        throw InputError("owner must be CLASS.registerParameters or CLASS.registerProperties");
    try {
        r.position = std::stoi(cols[1]);
    } catch (const std::exception&) {
        throw InputError("bad position: " + cols[1]);
    }
    r.id = idNumber(cols[2]);
    r.kind = cols[3];
    if (r.kind.empty()) throw InputError("no kind");
    std::vector<std::string> d;
    for (const auto& part : split(cols[4], ' '))
        if (!part.empty()) d.push_back(part);
    if (d.size() != 2) throw InputError("descriptor must be: static|shared|set|member NAME");
    if (d[0] == "static") {
        if (!isIdentifierPath(d[1])) throw InputError("bad descriptor class: " + d[1]);
        r.staticDescriptor = true;
        r.staticClass = d[1];
    } else if (d[0] == "shared") {
        if (!isIdentifierPath(d[1])) throw InputError("bad descriptor class: " + d[1]);
        r.descriptor = d[1] + "::instance()";
    } else if (d[0] == "set") {
        const auto m = d[1].rfind('.');
        if (m == std::string::npos) throw InputError("set descriptor must be SET.member");
        r.descriptor = d[1].substr(0, m) + "::instance()." + d[1].substr(m + 1);
    } else if (d[0] == "member") {
        r.descriptor = bindingCall(r.cls, d[1]);
    } else
        throw InputError("descriptor must be: static|shared|set|member NAME");
    if (cols[5] != "-")
        for (const auto& b : split(cols[5], ','))
            r.bindings.push_back(bindingCall(r.cls, b));
    if (cols[6] != "-")
        for (const auto& item : split(cols[6], ' ')) {
            if (item.empty()) continue;
            auto [flags, cond] = splitCondition(item);
            r.before.emplace_back(flagNumber(flags),
                                  cond.empty() ? std::string() : conditionCall(r.cls, cond));
        }
    if (cols[7] != "-")
        for (const auto& item : split(cols[7], ' ')) {
            if (item.empty()) continue;
            if (item == "noinit") {
                r.noInit = true;
                continue;
            }
            if (item.empty() || (item[0] != '+' && item[0] != '-'))
                throw InputError("after flags must be +FLAGS or -FLAGS (or noinit): " + item);
            auto [flags, cond] = splitCondition(item.substr(1));
            r.after.emplace_back(item[0], flagNumber(flags),
                                 cond.empty() ? std::string() : conditionCall(r.cls, cond));
        }
    if (cols[8] == "first")
        r.writtenFirst = true;
    else if (cols[8] != "-")
        throw InputError("written-first column must be first or -");
    if (cols[9] != "-") r.condition = conditionCall(r.cls, cols[9]);
    return r;
}

std::string registrationBody(const RegistrationRow& r) {
    const bool parameter = r.kind.find("Parameter") != std::string::npos;
    std::string b = "    { // " + std::to_string(r.position) + "\n";
    std::string in = "        ";
    if (!r.condition.empty()) {
        b += in + "if (" + r.condition + ") {\n";
        in += "    ";
    }
    if (r.staticDescriptor)
        b += in + "static " + r.staticClass + " descriptor;\n";
    else
        b += in + "auto& descriptor = " + r.descriptor + ";\n";
    b += in + "auto* variable = new " + r.kind + "(descriptor";
    for (const auto& x : r.bindings)
        b += ", " + x;
    b += ");\n";
    for (const auto& [flags, cond] : r.before) {
        const std::string set = "variable->setFlags(variable->flags() | " + flags + ");\n";
        b += in + (cond.empty() ? set : "if (" + cond + ") " + set);
    }
    b += in + "variable->setId(" + r.id + ");\n";
    b += in + "owner.addVariable(variable);\n";
    if (r.writtenFirst) b += in + "owner.addWriteOrderId(" + r.id + ");\n";
    if (!r.noInit) b += in + (parameter ? "variable->initialise();\n" : "variable->refresh();\n");
    for (const auto& [op, flags, cond] : r.after) {
        const std::string set = op == '+' ? "variable->setFlags(variable->flags() | " + flags + ");\n"
                                          : "variable->setFlags(variable->flags() & ~" + flags + ");\n";
        b += in + (cond.empty() ? set : "if (" + cond + ") " + set);
    }
    if (!r.condition.empty()) b += "        }\n";
    b += "    }\n";
    return b;
}

int generateRegistrations(const fs::path& inDir, const fs::path& outDir) {
    std::vector<fs::path> files;
    try {
        for (const auto& e : fs::directory_iterator(inDir))
            if (e.path().extension() == ".registrations") files.push_back(e.path());
    } catch (const std::exception& e) {
        std::cerr << "descgen: " << e.what() << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> includes;
    std::vector<std::pair<std::string, std::string>> functions; // class, function, in first-row order
    std::map<std::pair<std::string, std::string>, std::vector<RegistrationRow>> rows;
    std::string current = "?";
    try {
        for (const auto& f : files) {
            std::ifstream in(f);
            if (!in) throw InputError("cannot read");
            int lineNo = 0;
            for (std::string line; std::getline(in, line);) {
                ++lineNo;
                current = f.filename().string() + ":" + std::to_string(lineNo);
                const std::string t = trim(line);
                if (t.empty() || t[0] == '#') continue;
                if (t.rfind("include ", 0) == 0) {
                    includes.push_back(literal(trim(t.substr(8))));
                    continue;
                }
                RegistrationRow r = parseRegistration(t, current);
                const auto key = std::make_pair(r.cls, r.function);
                auto& list = rows[key];
                if (list.empty()) functions.push_back(key);
                if (r.position != static_cast<int>(list.size()) + 1)
                    throw InputError("position " + std::to_string(r.position) + " out of order (expected " +
                                     std::to_string(list.size() + 1) + ")");
                for (const auto& other : list)
                    if (other.id == r.id && other.condition.empty() && r.condition.empty())
                        throw InputError("id " + r.id + " twice in " + r.cls + "." + r.function);
                list.push_back(std::move(r));
            }
        }
    } catch (const InputError& e) {
        std::cerr << current << ": " << e.what() << "\n";
        return 1;
    }
    std::ostringstream h;
    h << "// Generated by descgen from resources/importer/registrations: do not edit.\n"
         "// The registration functions of the importer's objects, one per owner and table.\n#pragma once\n\n"
         "#include \"importer/parameters/RegistrationBindings_V2IMPORT.h\"\n";
    for (const auto& i : includes)
        h << "#include " << i << "\n";
    h << "\nnamespace OV::V2IMPORT::DESC::REGISTRATIONS {\n\n";
    for (const auto& [cls, fn] : functions)
        h << "void " << fn << "(" << cls << "& self, VariableOwner& owner);\n";
    h << "\n} // namespace OV::V2IMPORT::DESC::REGISTRATIONS\n";
    std::ostringstream c;
    c << "// Generated by descgen from resources/importer/registrations: do not edit.\n"
         "#include \"importer/parameters/GeneratedRegistrations_V2IMPORT.h\"\n"
         "#include \"importer/descriptors/GeneratedDescriptors_V2IMPORT.h\"\n"
         "#include \"importer/framework/VariableFinals_V2IMPORT.h\"\n\n"
         "namespace OV::V2IMPORT::DESC::REGISTRATIONS {\n\n";
    for (const auto& key : functions) {
        c << "void " << key.second << "(" << key.first << "& self, VariableOwner& owner) {\n";
        bool usesSelf = false;
        for (const auto& r : rows[key]) {
            usesSelf = usesSelf || !r.bindings.empty() || !r.condition.empty() ||
                       r.descriptor.find("(self)") != std::string::npos;
            for (const auto& b : r.before)
                usesSelf = usesSelf || !b.second.empty();
            for (const auto& a : r.after)
                usesSelf = usesSelf || !std::get<2>(a).empty();
        }
        if (!usesSelf) c << "    (void)self;\n";
        for (const auto& r : rows[key])
            c << registrationBody(r);
        c << "}\n\n";
    }
    c << "} // namespace OV::V2IMPORT::DESC::REGISTRATIONS\n";
    try {
        writeIfChanged(outDir / "importer/parameters/GeneratedRegistrations_V2IMPORT.h", h.str());
        writeIfChanged(outDir / "importer/parameters/GeneratedRegistrations_V2IMPORT.cpp", c.str());
    } catch (const std::exception& e) {
        std::cerr << "descgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--registrations")
        return generateRegistrations(argv[2], argv[3]);
    if (argc != 3) {
        std::cerr << "usage: descgen <descriptor folder> <output folder>\n"
                     "       descgen --registrations <registration folder> <output folder>\n";
        return 2;
    }
    const fs::path inDir = argv[1], outDir = argv[2];
    std::vector<Row> rows;
    std::map<std::string, Table> tables;
    std::vector<std::string> tableOrder;
    std::vector<fs::path> files;
    try {
        for (const auto& e : fs::directory_iterator(inDir))
            if (e.path().extension() == ".rows" || e.path().extension() == ".tables")
                files.push_back(e.path());
    } catch (const std::exception& e) {
        std::cerr << "descgen: " << e.what() << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end());
    std::string current = "?";
    try {
        for (const auto& f : files) {
            std::ifstream in(f);
            if (!in) throw InputError("cannot read");
            int lineNo = 0;
            for (std::string line; std::getline(in, line);) {
                ++lineNo;
                current = f.filename().string() + ":" + std::to_string(lineNo);
                const std::string t = trim(line);
                if (t.empty() || t[0] == '#') continue;
                if (f.extension() == ".tables") {
                    if (t.rfind("table ", 0) != 0) throw InputError("expected: table NAME");
                    Table table = parseTable(in, t, f.filename().string(), lineNo, current);
                    if (tables.count(table.cls)) throw InputError("table " + table.cls + " twice");
                    tableOrder.push_back(table.cls);
                    tables.emplace(table.cls, std::move(table));
                } else
                    rows.push_back(parseRow(t, current));
            }
        }
        std::set<std::string> seen;
        for (const auto& r : rows) {
            current = r.where;
            if (!seen.insert(rowKey(r)).second) throw InputError("class " + rowKey(r) + " twice");
            if (!r.table.empty() && !tables.count(r.table)) throw InputError("no value table " + r.table);
        }
    } catch (const InputError& e) {
        std::cerr << current << ": " << e.what() << "\n";
        return 1;
    }

    // Opaque enumeration types that values travel in (their values are the tables').
    std::set<std::string> enums;
    for (const auto& r : rows)
        if (r.valueType.rfind("PUBLIC::", 0) == 0) enums.insert(r.valueType);

    std::ostringstream h;
    h << "// Generated by descgen from resources/importer/descriptors: do not edit.\n"
         "// The descriptor classes, value tables and shared instances of the importer's object model,\n"
         "// and the catalogue of every descriptor row.\n#pragma once\n\n"
         "#include \"importer/descriptors/DescriptorCatalogue_V2IMPORT.h\"\n"
         "#include \"importer/descriptors/FloatFamilies_V2IMPORT.h\"\n"
         "#include \"importer/descriptors/IntFamilies_V2IMPORT.h\"\n"
         "#include \"importer/parameters/SpecialValueTexts_V2IMPORT.h\"\n"
         "#include \"importer/framework/TouchedParameterInfo_V2IMPORT.h\"\n";
    std::set<std::string> externals;
    for (const auto& r : rows)
        if (!r.external.empty()) externals.insert(r.external);
    for (const auto& e : externals)
        h << "#include \"" << e << "\"\n";
    h << "\n#include <cstdint>\n#include <string>\n#include <vector>\n\n";
    NamespacedText decl;
    for (const auto& e : enums) {
        auto [scope, name] = splitScope(e);
        decl.add("OV::V2IMPORT::" + scope, "enum " + name + " : std::int32_t {};\n");
    }
    for (const auto& name : tableOrder) {
        const auto& t = tables.at(name);
        auto [scope, cls] = splitScope(t.cls);
        std::string body = "class " + cls +
                           " : public OV::V2IMPORT::DESC::RegisteredIntType<int> {\npublic:\n    " + cls +
                           "();\n";
        if (t.shared) body += "    static const " + cls + "& instance();\n";
        body += "};\n\n";
        decl.add(nsOf(scope), body);
    }
    std::map<std::string, std::vector<const Row*>> sets;
    std::vector<std::string> setOrder;
    for (const auto& r : rows) {
        if (!r.set.empty()) {
            const std::string s = r.set.substr(0, r.set.find('.'));
            if (!sets.count(s)) setOrder.push_back(s);
            sets[s].push_back(&r);
            continue;
        }
        if (!r.external.empty()) continue;
        auto [scope, name] = splitScope(r.cls);
        decl.add(nsOf(scope), classBody(r, tables));
    }
    for (const auto& s : setOrder) {
        auto [scope, name] = splitScope(s);
        std::string body = "class " + name + " {\npublic:\n    " + name + "();\n    " + name + "(const " +
                           name + "&) = delete;\n    " + name + "& operator=(const " + name +
                           "&) = delete;\n    static " + name + "& instance();\n\n";
        for (const Row* r : sets[s]) {
            body += "    " + r->family + " " + r->set.substr(r->set.find('.') + 1);
            if (takesArguments(r->family))
                body += "{" + floatLiteral(r->min) + ", " + floatLiteral(r->max) + ", " +
                        floatLiteral(r->def) + "}";
            body += ";\n";
        }
        body += "};\n\n";
        decl.add(nsOf(scope), body);
    }
    h << decl.str();
    h << "namespace OV::V2IMPORT::DESC {\n\n// Every descriptor row, in the order of the row files.\n"
         "const std::vector<DescriptorCatalogueEntry>& descriptorCatalogue();\n\n} // namespace "
         "OV::V2IMPORT::DESC\n";

    std::ostringstream c;
    c << "// Generated by descgen from resources/importer/descriptors: do not edit.\n"
         "#include \"importer/descriptors/GeneratedDescriptors_V2IMPORT.h\"\n"
         "#include \"importer/descriptors/SharedInstance_V2IMPORT.h\"\n\n";
    NamespacedText defs;
    for (const auto& name : tableOrder) {
        const auto& t = tables.at(name);
        auto [scope, cls] = splitScope(t.cls);
        std::string body = cls + "::" + cls + "() {\n    prepared = true;\n";
        for (const auto& l : t.lines)
            body += "    " + l + "\n";
        body += "}\n";
        if (t.shared)
            body += "const " + cls + "& " + cls +
                    "::instance() { return OV::V2IMPORT::DESC::sharedInstance<" + cls + ">(); }\n";
        defs.add(nsOf(scope), body + "\n");
    }
    for (const auto& r : rows) {
        if (!r.shared || !r.set.empty() || !r.external.empty()) continue;
        auto [scope, name] = splitScope(r.cls);
        defs.add(nsOf(scope), name + "& " + name +
                                  "::instance() { return OV::V2IMPORT::DESC::sharedInstance<" + name +
                                  ">(); }\n");
    }
    for (const auto& s : setOrder) {
        auto [scope, name] = splitScope(s);
        std::string body = name + "::" + name + "() {\n";
        for (const Row* r : sets[s]) {
            const std::string m = r->set.substr(r->set.find('.') + 1);
            for (const auto& n : r->names)
                body += "    " + m + ".names[" + n.key + "] = " + n.text + ";\n";
            for (const auto& k : r->displayKeys)
                body += "    " + m + ".displayName = &" + m + ".names[" + k + "];\n";
            if (r->hasDefault) body += "    " + m + ".hasDefault = true;\n";
        }
        body += "}\n" + name + "& " + name + "::instance() { return OV::V2IMPORT::DESC::sharedInstance<" +
                name + ">(); }\n\n";
        defs.add(nsOf(scope), body);
    }
    c << defs.str();
    c << "namespace OV::V2IMPORT::DESC {\n\nconst std::vector<DescriptorCatalogueEntry>& "
         "descriptorCatalogue() {\n"
         "    static const std::vector<DescriptorCatalogueEntry> catalogue{\n";
    for (const auto& r : rows) {
        std::string factory;
        if (!r.set.empty()) {
            const auto dot = r.set.find('.');
            factory = "[] { return probeOf(" + fq(r.set.substr(0, dot)) + "::instance()." +
                      r.set.substr(dot + 1) + "); }";
        } else if (r.shared)
            factory = "[] { return probeOf(" + fq(r.cls) + "::instance()); }";
        else
            factory = "[] { return ownedProbe<" + fq(r.cls) + ">(); }";
        c << "        {" << quoteCpp(rowKey(r)) << ", " << quoteCpp(r.family) << ", "
          << quoteCpp(orDash(r.min)) << ", " << quoteCpp(orDash(r.max)) << ", " << quoteCpp(orDash(r.def))
          << ", " << quoteCpp(orDash(r.steps)) << ", " << (r.shared || !r.set.empty() ? "true" : "false")
          << ", " << (r.noReadBack ? "false" : "true") << ", " << factory << "},\n";
    }
    c << "    };\n    return catalogue;\n}\n\n} // namespace OV::V2IMPORT::DESC\n";

    try {
        writeIfChanged(outDir / "importer/descriptors/GeneratedDescriptors_V2IMPORT.h", h.str());
        writeIfChanged(outDir / "importer/descriptors/GeneratedDescriptors_V2IMPORT.cpp", c.str());
    } catch (const std::exception& e) {
        std::cerr << "descgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
