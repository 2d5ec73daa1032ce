// The number-text grammar on Spirit Qi; one instance per thread, so no lock.
#include "product-administration/productinfo/UIntTextGrammar_RD3.h"

#include <boost/spirit/include/qi.hpp>

namespace OV::RD3 {

namespace qi = boost::spirit::qi;

struct UIntTextGrammar::Rules {
    using Iterator = const char*;
    qi::rule<Iterator, uint32_t()> hexadecimal;
    qi::rule<Iterator, uint32_t()> start;

    Rules() {
        hexadecimal = qi::lit("0x") >> qi::uint_parser<uint32_t, 16, 1, -1>();
        start = (hexadecimal | qi::uint_parser<uint32_t, 10, 1, -1>()) >> qi::eoi;
    }
};

UIntTextGrammar::UIntTextGrammar() : rules(std::make_unique<Rules>()) {}

UIntTextGrammar::~UIntTextGrammar() = default;

UIntTextGrammar& UIntTextGrammar::forThisThread() {
    thread_local UIntTextGrammar grammar;
    return grammar;
}

bool UIntTextGrammar::parse(std::string_view text, uint32_t& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!qi::parse(first, last, rules->start, result)) return false;
    out = result;
    return true;
}

bool parseUIntText(std::string_view text, uint32_t& out) {
    return UIntTextGrammar::forThisThread().parse(text, out);
}

} // namespace OV::RD3
