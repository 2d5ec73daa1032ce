// The grammar of the JSON-like documents and the tree it builds while it reads. It differs from JSON:
// whitespace only where WS stands, optional commas, two escapes, the real-number syntax of Spirit's
// double parser. One grammar per read, on the reading thread; containers still open when a read fails
// are freed with the grammar.
#pragma once

#include "product-administration/productinfo/JSONValue_RD3.h"

#include <boost/spirit/include/qi.hpp>

#include <memory>
#include <string>
#include <vector>

namespace OV::RD3::JSON {

class Grammar {
public:
    using Iterator = const char*;
    // Deeper documents fail the read, so a hostile file cannot exhaust the stack.
    static constexpr std::size_t maxDepth = 256;

    explicit Grammar(Root& root);

    // True when the document matched and ended at the last byte. Throws on a broken expectation (and
    // on a document nested too deep).
    bool run(Iterator first, Iterator last);

    // The value-building steps of the rules.
    void onObjectBegin();
    void onObjectEnd();
    void onArrayBegin();
    void onArrayElement();
    void onArrayEnd();
    void onKey(const std::string& text);
    void onMember();
    void onString(const std::string& text);
    void onNumber(double number);
    // A text the number rule matched, read as the nearest double.
    void onNumberText(const boost::iterator_range<Iterator>& text);
    void onBool(bool flag);
    void onNull();

private:
    void nameRules();
    ObjectBase* open(std::shared_ptr<ObjectBase> container);
    std::shared_ptr<ObjectBase> close();

    template <typename Signature = void()> using Rule = boost::spirit::qi::rule<Iterator, Signature>;

    Rule<> eol, ws, quote, number, boolean, null, valueCore, value, assignmentCore, assignment, array, object,
        document, stringValue;
    Rule<char()> stringChar, escape;
    Rule<std::string()> string;
    boost::spirit::qi::symbols<char, char> escapes;

    Root& root;
    std::string currentName;
    Value currentValue;
    ObjectBase* current = nullptr;
    // Every container opened and not yet closed, root first (the root slot owns the root; the entry
    // keeps the others alive until they are stored in their parent or the grammar goes).
    std::vector<std::shared_ptr<ObjectBase>> openContainers;
};

} // namespace OV::RD3::JSON
