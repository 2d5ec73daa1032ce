// The JSON-like grammar on Spirit Qi and the building of the value tree; parse runs one grammar per
// call on the calling thread.
#include "product-administration/productinfo/JSONGrammar_RD3.h"

#include <boost/phoenix/bind/bind_member_function.hpp>
#include <boost/phoenix/core.hpp>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

namespace OV::RD3::JSON {

namespace qi = boost::spirit::qi;
namespace phx = boost::phoenix;

// Matches the text by recursive descent and builds the tree from the rules' actions while matching
// is still under way. A finished value waits in currentValue until onMember or onArrayElement
// stores it in the container that current points to. Opening a container makes it current, and
// closing it brings back its parent and the member name it was opened under. An action is not
// undone when a later rule fails, so a failed read can leave a partial tree in the root. The
// actions are bound to this object's address, so it must stay in place while its rules are used.
Grammar::Grammar(Root& rootSlot) : root(rootSlot) {
    using qi::lit;
    using qi::standard::char_;

    escapes.add("\\", '\\')("\"", '"');

    eol = lit("\r\n") | lit('\r') | lit('\n');
    ws = *(lit(' ') | lit('\t') | eol);
    quote = lit('"');
    stringChar = char_ - char_('"') - char_('\\') - char_('\r') - char_('\n');
    // After a backslash only another backslash or a quote will do; anything else, such as \n,
    // throws and ends the read.
    escape = lit('\\') > escapes;
    string = quote > *(stringChar | escape) > quote;
    stringValue = string[phx::bind(&Grammar::onString, this, qi::_1)];
    // Spirit's double parser decides which texts are numbers; the value is taken from the matched text,
    // because that parser's own arithmetic is often one step off the nearest double.
    number = qi::raw[qi::double_][phx::bind(&Grammar::onNumberText, this, qi::_1)];
    boolean = lit("true")[phx::bind(&Grammar::onBool, this, true)] |
              lit("false")[phx::bind(&Grammar::onBool, this, false)];
    null = lit("null")[phx::bind(&Grammar::onNull, this)];
    // Rules refer to one another by reference, so object and array can be used here before they
    // are defined below.
    valueCore = object | array | stringValue | number | boolean | null;
    value = ws >> valueCore >> ws;
    // onKey runs before the value is read, so a container opened as that value can record the
    // name.
    assignmentCore = string[phx::bind(&Grammar::onKey, this, qi::_1)] > ws > lit(':') > value;
    assignment = ws >> assignmentCore[phx::bind(&Grammar::onMember, this)];
    // The outer repetition restarts after a missing comma, so {"a":1 "b":2} matches. A trailing
    // comma does not, because the closing brace is then expected where the comma stands. {}
    // matches but { } fails, as blanks are taken only as part of an assignment.
    object = lit('{')[phx::bind(&Grammar::onObjectBegin, this)] > *(assignment >> *(lit(',') >> assignment)) >
             lit('}')[phx::bind(&Grammar::onObjectEnd, this)];
    array = lit('[')[phx::bind(&Grammar::onArrayBegin, this)] >
            *(value[phx::bind(&Grammar::onArrayElement, this)] >>
              *(lit(',') >> value[phx::bind(&Grammar::onArrayElement, this)])) >
            lit(']')[phx::bind(&Grammar::onArrayEnd, this)];
    document = value;
    nameRules();
}

// The names only label rules in Spirit's diagnostics and expectation failures; matching does not
// depend on them.
void Grammar::nameRules() {
    eol.name("EOL");
    ws.name("WS");
    quote.name("Quote");
    stringChar.name("StringChar");
    escape.name("Escape");
    string.name("String");
    stringValue.name("StringValue");
    number.name("Number");
    boolean.name("Bool");
    null.name("Null");
    valueCore.name("ValueCore");
    value.name("Value");
    assignmentCore.name("AssignmentCore");
    assignment.name("Assignment");
    array.name("Array");
    object.name("Object");
    document.name("Document");
}

bool Grammar::run(Iterator first, Iterator last) {
    Iterator at = first;
    const bool matched = qi::parse(at, last, document);
    // A match that stops early is a failure, although the tree built so far stays in the root.
    return matched && at == last;
}

// The root is never pushed here, so the 2 stands for the root and the new container. With 254 open
// the sum is 256 and passes; with 255 it is 257 and throws.
ObjectBase* Grammar::open(std::shared_ptr<ObjectBase> container) {
    // The root counts as one level.
    if (openContainers.size() + 2 > maxDepth) throw std::length_error("document nested too deep");
    container->parent = current;
    container->name = currentName;
    current = container.get();
    openContainers.push_back(std::move(container));
    return current;
}

std::shared_ptr<ObjectBase> Grammar::close() {
    std::shared_ptr<ObjectBase> closed = std::move(openContainers.back());
    openContainers.pop_back();
    // Members inside the container have overwritten the name. In {"a":{"b":1}} it is "b" at this
    // point and must be "a" again before onMember stores the inner object.
    currentName = closed->name;
    current = closed->parent;
    return closed;
}

void Grammar::onObjectBegin() {
    // An empty root slot marks the outermost container, which the slot owns itself; later ones are
    // shared and go through open.
    if (!root) {
        root = std::make_unique<Object>();
        current = root.get();
        return;
    }
    open(std::make_shared<Object>());
}

void Grammar::onObjectEnd() {
    if (current == root.get()) {
        currentName = current->name;
        current = current->parent;
        return;
    }
    // The cast holds because the grammar pairs each closing brace with its own opening one.
    currentValue = Value(std::static_pointer_cast<Object>(close()));
}

void Grammar::onArrayBegin() {
    if (!root) {
        auto array = std::make_unique<Array>();
        array->parent = current;
        array->name = currentName;
        current = array.get();
        root = std::move(array);
        return;
    }
    open(std::make_shared<Array>());
}

void Grammar::onArrayElement() {
    // Copying the value shares a nested container instead of cloning it.
    static_cast<Array*>(current)->elements.push_back(currentValue);
}

void Grammar::onArrayEnd() {
    // The root array stays the current container.
    if (current == root.get()) return;
    currentValue = Value(std::static_pointer_cast<Array>(close()));
}

void Grammar::onKey(const std::string& text) {
    currentName = text;
}

void Grammar::onMember() {
    static_cast<Object*>(current)->set(currentName, currentValue);
}

void Grammar::onString(const std::string& text) {
    currentValue = Value(text);
}

void Grammar::onNumber(double numberValue) {
    currentValue = Value(numberValue);
}

void Grammar::onNumberText(const boost::iterator_range<Iterator>& text) {
    // Independent of the program's locale, whose decimal point may not be a point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod needs a terminating zero, which the matched range inside the document does not have.
    const std::string copy(text.begin(), text.end());
    onNumber(cLocale ? strtod_l(copy.c_str(), nullptr, cLocale) : std::strtod(copy.c_str(), nullptr));
}

void Grammar::onBool(bool flag) {
    currentValue = Value(flag);
}

void Grammar::onNull() {
    currentValue = Value(nullptr);
}

bool parse(Root& root, std::string_view bytes) {
    // A root left from an earlier read would make the first container look like a nested one.
    root.reset();
    try {
        Grammar grammar(root);
        return grammar.run(bytes.data(), bytes.data() + bytes.size());
    } catch (...) {
        // A broken expectation or a document too deep; the root keeps what was built.
        return false;
    }
}

} // namespace OV::RD3::JSON
