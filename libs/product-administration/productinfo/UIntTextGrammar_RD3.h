// Unsigned numbers written as element text: decimal, or "0x" and hexadecimal digits, 32 bits, the whole
// text. One grammar per thread, built on the thread's first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace OV::RD3 {

class UIntTextGrammar {
public:
    UIntTextGrammar();
    ~UIntTextGrammar();
    UIntTextGrammar(const UIntTextGrammar&) = delete;
    UIntTextGrammar& operator=(const UIntTextGrammar&) = delete;

    // The calling thread's instance.
    static UIntTextGrammar& forThisThread();

    // True with the value when the whole text is one of the two forms and fits in 32 bits.
    bool parse(std::string_view text, uint32_t& out);

private:
    struct Rules;
    std::unique_ptr<Rules> rules;
    uint32_t result = 0;
};

// Out is left unchanged when the text is not accepted in full.
bool parseUIntText(std::string_view text, uint32_t& out);

} // namespace OV::RD3
