// The internal effects as data: per effect its object type id, object code, the ids of its
// parameters in their public order (the order in which the host addresses them by index) and the
// parameters some effects set to fixed texts, in order. Every effect has the group code 'vifx'.
// Ids are four characters each, written one after another; several end in blanks.
#pragma once

#include "gp/FourCC_GP.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::V2IMPORT::DESC {

inline constexpr std::uint32_t internalEffectGroupCode = GP::fourCC("vifx");

// Four characters, the first the most significant byte.
constexpr std::uint32_t fourCharacterId(std::string_view code) {
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<unsigned char>(code[i]);
    return id;
}

struct InternalEffectFixedValue {
    std::string_view id; // empty: no entry
    const char* text = nullptr;
};

struct InternalEffectRow {
    static constexpr std::size_t maxFixedValues = 2;

    std::int32_t typeId;
    std::string_view objectCode;
    std::string_view publicOrder; // four characters per id
    InternalEffectFixedValue fixedValues[maxFixedValues] = {};

    constexpr std::uint32_t objectCodeValue() const { return fourCharacterId(objectCode); }
    constexpr std::size_t idCount() const { return publicOrder.size() / 4; }
    constexpr std::uint32_t idAt(std::size_t index) const {
        return fourCharacterId(publicOrder.substr(index * 4, 4));
    }
};

// clang-format off
inline constexpr InternalEffectRow internalEffects[] = {
    {18, "chr1", "mode" "lfoR" "sync" "wdth" "itsy" "stro"},
    {19, "chr2", "dlay" "lrdy" "mdpt" "mfrq" "phsr" "fdbk" "inv " "mix ", {{"phsl", "0.0"}, {"sync", "Off"}}},
    {20, "dly1", "inpt" "numl" "numr" "dnml" "dnmr" "fdbk" "xamt" "lcut" "hcut" "mix ", {{"link", "Off"}}},
    {21, "dly2", "dlay" "dofs" "fdbk" "finv" "xamt" "lfod" "lfo " "phsr" "lcut" "hcut" "mix ",
     {{"phsl", "0.0"}, {"sync", "Off"}}},
    {22, "rvb0", "pdly" "lofs" "size" "diff" "hdcy" "ldcy" "stro" "mix "},
    {23, "rvb1", "pdly" "size" "damp" "lflt" "stds" "wet "},
    {24, "rvb2", "pdly" "symm" "size" "el  " "diff" "hdcy" "ldcy" "hieq" "loeq" "mix "},
    {25, "ecmp", "trsd" "rtio" "atck" "rlse" "gain" "la  "},
    {26, "mcmp", "thsd" "gnl " "gnlm" "gnhm" "gnh " "rtl " "rtlm" "rthm" "rth " "atck" "rlse" "gain" "la  "},
    {27, "limt", "ingn" "rlse" "lahd" "gain"},
    {28, "greq", "gn1 " "gn2 " "gn3 " "gn4 " "gn5 " "gn6 " "gn7 " "gn8 " "gnc " "lend" "wdth"},
    {29, "pmeq", "lof " "logn" "m1f " "m1bw" "m1gn" "m2f " "m2bw" "m2gn" "hif " "hign"},
    {30, "mflt", "ctof" "reso" "type" "mix " "2p4p" "4srd" "stlv"},
    {31, "fltb", "shft" "splt" "a1  " "a2  " "a3  " "a4  " "a5  " "a6  " "a7  " "a8  " "gain", {{"mix ", "100.0"}}},
    {32, "ensb", "f   " "fd  " "t   " "td  " "lp  " "mix "},
    {33, "frqs", "rnge" "shft" "splt" "fdbk" "mix "},
    {34, "smix", "lrsw" "blnc" "xovr" "lowd" "lopn" "hiwd" "hipn"},
    {35, "lofi", "srte" "jttr" "bdpt" "dthr" "ofst" "mix "},
    {36, "vive", ""},
    {37, "cbst", ""},
    {38, "dist", ""},
    {39, "hmsh", ""},
    {40, "ptdl", ""},
    {41, "phsr", ""},
    {42, "flgr", ""},
    {43, "rotr", ""},
    {44, "ammo", ""},
    {45, "grsh", ""},
    {46, "gate", ""},
    {47, "expn", ""},
    {48, "atfl", ""},
    {49, "mccn", ""},
    {1000, "invt", ""},
};
// clang-format on

inline constexpr std::size_t internalEffectCount = sizeof(internalEffects) / sizeof(internalEffects[0]);

// The position of an effect type in the table; internalEffectCount for a type that is no
// internal effect.
constexpr std::size_t internalEffectIndex(std::int32_t typeId) {
    std::size_t index = 0;
    while (index < internalEffectCount && internalEffects[index].typeId != typeId)
        ++index;
    return index;
}

// The row of an effect type; null for a type that is no internal effect.
constexpr const InternalEffectRow* internalEffectRow(std::int32_t typeId) {
    const std::size_t index = internalEffectIndex(typeId);
    return index < internalEffectCount ? &internalEffects[index] : nullptr;
}

} // namespace OV::V2IMPORT::DESC
