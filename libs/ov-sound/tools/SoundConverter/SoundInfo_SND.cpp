// Reading the sound information of an info chunk in both XML layouts.
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

#include "gp/Stream_GP.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/NumberText_SND.h"
#include "ovxml/v1/XmlConvert_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"

#include <xercesc/dom/DOMDocument.hpp>

namespace OV::SND {
namespace {

using OV::OVXML::Element;
using OV::OVXML::getAttribute;
using OV::OVXML::getTextOrEmpty;
using OV::OVXML::hasName;
using OV::OVXML::toFirstChildElement;
using OV::OVXML::toNextSiblingElement;
using OV::OVXML::toParent;

// An XML frame opens with three 32-bit values (tag, version, byte length), so the XML itself
// starts 12 bytes in.
constexpr uint32_t kFrameHeaderBytes = 12;
// The highest document-header version of the older layout and the highest "soundinfo" version.
constexpr int32_t kMaxDocumentHeaderVersion = 306;
constexpr int32_t kMaxSoundInfoVersion = 400;
// From this "soundinfo" version on, components are listed apart from the modules.
constexpr int32_t kFirstComponentsVersion = 322;

// A missing attribute reads as 0. A root without a version therefore passes the upper-bound
// checks, and in the "soundinfo" layout it counts as older than version 322.
int32_t numberAttribute(const Element& element, const char* name) {
    std::string text;
    return getAttribute(element, name, text) ? OV::OVXML::textToInt(text) : 0;
}

// Reads the XML of one chunk, refusing lengths beyond the bytes the chunk still holds and any
// document type declaration: info chunks carry none, and one is the way to entity expansion.
bool readChunkDocument(OV::OVXML::Document& document, GP::Stream& stream, std::optional<uint32_t> size,
                       std::optional<uint64_t> bytesLeft) {
    // Held in 64 bits so that it compares with bytesLeft without narrowing. Both sources are
    // 32-bit values, so the cast back for the read loses nothing.
    uint64_t length = 0;
    if (size) {
        // With a given size the bytes are bare XML, and no frame is looked for.
        length = *size;
    } else {
        // Checked before the frame is read, which also keeps the subtraction below from wrapping
        // under 0.
        if (bytesLeft && *bytesLeft < kFrameHeaderBytes) return false;
        const uint32_t tag = stream.readUInt32();
        const uint32_t version = stream.readUInt32();
        length = stream.readUInt32();
        // The failure flag is looked at once, after all three reads, and before the length is used
        // for anything. Older frame versions pass; only a newer one is refused.
        if (stream.hasFailed() || tag != OV::OVXML::kBlobTag || version > OV::OVXML::kBlobVersion)
            return false;
        // The frame counts against the chunk: with 100 bytes left, 88 remain for the XML, so a
        // stated length of 89 is refused.
        if (bytesLeft) *bytesLeft -= kFrameHeaderBytes;
    }
    // An empty document has no element; a length of 0 would also ask the XML layer for a frame.
    if (length == 0 || (bytesLeft && length > *bytesLeft)) return false;
    if (!document.read(stream, static_cast<uint32_t>(length))) return false;
    return document.domDocument()->getDoctype() == nullptr;
}

} // namespace

// Assigning a fresh record resets every field to its default, olderLayout included, so a field
// added later is covered without a change here.
void SoundInfo::clear() {
    *this = SoundInfo{};
}

// Both erases must run, so the first result is stored and the second erase stands on the left of
// the ||, where it cannot be skipped. Pass a string kept elsewhere, not a reference to an element
// of attributes: the first erase would destroy it before the second lookup.
bool SoundInfo::removeAttribute(const std::string& value) {
    const bool erased = attributes.erase(value) != 0;
    return attributeUserSets.erase(value) != 0 || erased;
}

// The root element's name picks the layout reader. Anything but "OV_DOC_HEADER" goes to
// readSoundInfoLayout, which refuses a root it does not know.
bool SoundInfo::readInfoChunk(GP::Stream& stream, std::optional<uint32_t> size,
                              std::optional<uint64_t> bytesLeft) {
    clear();
    if (stream.getState() == GP::IStorage::StateError) return false;
    OV::OVXML::Document document;
    if (!readChunkDocument(document, stream, size, bytesLeft)) return false;
    // The stream is checked again because it can fail during the read even when the parser
    // returned a document.
    if (stream.getState() == GP::IStorage::StateError) return false;
    Element root;
    if (!document.getRootElement(root)) return false;
    if (hasName(root, "OV_DOC_HEADER")) {
        // Version 306 is still read and 307 is refused.
        if (numberAttribute(root, "doc_version") > kMaxDocumentHeaderVersion) return false;
        olderLayout = true;
        return readDocumentHeaderLayout(root);
    }
    return readSoundInfoLayout(root);
}

// Expects the groups of the first "info" element in the fixed order commonAttr, TechnicalAttr,
// MusicalAttr. The cursors are copies, so moving one leaves the others where they were.
bool SoundInfo::readDocumentHeaderLayout(const Element& root) {
    Element info = root;
    if (!toFirstChildElement(info)) return false;
    while (!hasName(info, "info")) {
        // Only a "doc_name" ahead of the first "info" is seen, because the loop stops there. If
        // there are several, the last one wins.
        if (hasName(info, "doc_name")) name = getTextOrEmpty(info);
        if (!toNextSiblingElement(info)) return false;
    }
    Element group = info;
    // Stepping to the next sibling works only because each group reader returns the cursor to its
    // own group element; one that left it on a child would break the group after it.
    if (!toFirstChildElement(group) || !readCommonAttr(group) || !toNextSiblingElement(group)) return false;
    // Stays true when "DeviceType" has no "A" attribute, so such a document is read as an
    // instrument.
    bool isInstrument = true;
    if (!readTechnicalAttr(group, isInstrument) || !toNextSiblingElement(group)) return false;
    if (!readMusicalAttr(group, isInstrument)) return false;
    // An "info" directly after the first one holds a free attribute list. It is optional, and its
    // values are not checked against the document value sets.
    Element extra = info;
    if (toNextSiblingElement(extra) && hasName(extra, "info")) return readAttributeList(extra);
    return true;
}

// Reads by position: each step moves one sibling on and then checks the name. The moves' results
// are not tested, since a missing or misplaced element shows up in the next name check. Fields
// read before a mismatch keep their values.
bool SoundInfo::readCommonAttr(Element& cursor) {
    if (!hasName(cursor, "commonAttr") || !toFirstChildElement(cursor)) return false;
    // The display name comes from "doc_name".
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "Author")) return false;
    author = getTextOrEmpty(cursor);
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "Vendor")) return false;
    vendor = getTextOrEmpty(cursor);
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "Bankname")) return false;
    banks.clear();
    // An empty "Bankname" gives no bank at all rather than a bank with an empty name.
    if (std::string bank = getTextOrEmpty(cursor); !bank.empty()) banks.insert(bank);
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "Comment")) return false;
    comment = getTextOrEmpty(cursor);
    // "Icon" is not part of the record.
    toNextSiblingElement(cursor);
    toNextSiblingElement(cursor);
    // "Prop" is checked only to confirm the position; nothing of it is stored.
    if (!hasName(cursor, "Prop")) return false;
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "Color")) return false;
    std::string value;
    if (getAttribute(cursor, "A", value)) color = value;
    return toParent(cursor);
}

bool SoundInfo::readTechnicalAttr(Element& cursor, bool& isInstrument) {
    if (!hasName(cursor, "TechnicalAttr") || !toFirstChildElement(cursor) || !hasName(cursor, "DeviceType"))
        return false;
    std::string value;
    if (getAttribute(cursor, "A", value)) {
        // This flag decides which value sets readMusicalAttr uses later. A value that is present
        // but differs from wordInstrument, even an empty one, makes the document an effect.
        isInstrument = value == wordInstrument;
        if (!value.empty()) attributes.insert(value);
    }
    // "KeyLayout" is not part of the record.
    toNextSiblingElement(cursor);
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "TechnicalProperties")) return false;
    // The counts are kept as decimal text, as the newer layout keeps them, so the conversion reads
    // the number back.
    const auto count = [&](const char* attribute, std::string& field) {
        std::string text;
        if (!getAttribute(cursor, attribute, text)) return false;
        const int32_t number = OV::OVXML::textToInt(text);
        if (number > 0) {
            const auto unsignedNumber = static_cast<uint32_t>(number);
            uintToText(&unsignedNumber, field);
        }
        return true;
    };
    if (!count("NumInputs", inputs) || !count("NumOutputs", outputs)) return false;
    toNextSiblingElement(cursor);
    if (!hasName(cursor, "Plugins")) return false;
    // A second cursor walks the plugins, so with an empty "Plugins" element the main cursor still
    // stands there and the final toParent reaches "TechnicalAttr".
    Element plugin = cursor;
    if (toFirstChildElement(plugin)) {
        // A child with another name ends the list without an error, unlike the lists of the
        // "soundinfo" layout.
        while (hasName(plugin, "Plugin")) {
            if (std::string module = getTextOrEmpty(plugin); !module.empty()) {
                // This layout has one list for both, so each plugin goes into modules and
                // components alike.
                modules.insert(module);
                components.insert(module);
            }
            if (!toNextSiblingElement(plugin)) break;
        }
        if (!toParent(plugin)) return false;
        cursor = plugin;
    }
    return toParent(cursor);
}

bool SoundInfo::readMusicalAttr(Element& cursor, bool isInstrument) {
    if (!hasName(cursor, "MusicalAttr")) return false;
    // A tempo is kept as decimal text like the counts; one that is absent or not above 0 is none.
    if (std::string text; getAttribute(cursor, "Tempo", text)) {
        if (const int32_t number = OV::OVXML::textToInt(text); number > 0) {
            const auto unsignedNumber = static_cast<uint32_t>(number);
            uintToText(&unsignedNumber, tempo);
        }
    }
    if (!toFirstChildElement(cursor)) return false;
    // Both kinds use the same five element names, but the accepted values differ: "Type" holds
    // source values for an instrument and mode values for an effect.
    if (isInstrument) {
        if (!readLetteredValues(cursor, "Instrument", instrumentValueSet) ||
            !readLetteredValues(cursor, "Type", sourceValueSet) ||
            !readLetteredValues(cursor, "Timbre", timbreValueSet) ||
            !readLetteredValues(cursor, "Articulation", articulationValueSet))
            return false;
        // The document sets know one "Synth"; the type taxonomy splits it by its articulation.
        if (attributes.count(wordSynth) != 0) {
            // Has to follow the "Articulation" read, since the lead and pad words are looked up in
            // attributes. The matching articulation is used up by the combined value: synth and
            // lead become the one synth-lead value. If both lead and pad are present, lead wins
            // and pad stays as a value of its own.
            removeAttribute(wordSynth);
            if (attributes.count(wordLead) != 0) {
                attributes.insert(wordSynthLead);
                removeAttribute(wordLead);
            } else if (attributes.count(wordPad) != 0) {
                attributes.insert(wordSynthPad);
                removeAttribute(wordPad);
            } else {
                attributes.insert(wordSynthMisc);
            }
        }
        if (!readLetteredValues(cursor, "Genre", genreValueSet)) return false;
    } else {
        if (!readLetteredValues(cursor, "Instrument", effectTypeValueSet) ||
            !readLetteredValues(cursor, "Type", effectModeValueSet) ||
            !readLetteredValues(cursor, "Timbre", characteristicValueSet) ||
            !readLetteredValues(cursor, "Articulation", applicationValueSet) ||
            !readLetteredValues(cursor, "Genre", genreValueSet))
            return false;
    }
    return toParent(cursor);
}

// Values outside the accepted set are dropped silently and do not stop the scan: with A="Foo" and
// B="Rock" against the genres, only "Rock" is kept. A gap does stop it, so a "C" without a "B" is
// not read.
bool SoundInfo::readLetteredValues(Element& cursor, const char* elementName,
                                   const std::set<std::string>& accepted) {
    if (!hasName(cursor, elementName)) return false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string value;
        if (!getAttribute(cursor, std::string(1, letter).c_str(), value)) break;
        if (!value.empty() && accepted.count(value) != 0) attributes.insert(value);
    }
    toNextSiblingElement(cursor);
    return true;
}

bool SoundInfo::readSoundInfoLayout(const Element& root) {
    if (!hasName(root, "soundinfo")) return false;
    const int32_t version = numberAttribute(root, "version");
    if (version > kMaxSoundInfoVersion) return false;
    // A first guess by version; a "modules" element further down sets it back to false whatever
    // the version.
    olderLayout = version < kFirstComponentsVersion;
    Element child = root;
    if (!toFirstChildElement(child)) return false;

    // Each child of `list` must be named `itemName`; their texts go into `into` (empty ones too when
    // keepEmpty).
    const auto readList = [](const Element& list, const char* itemName, std::set<std::string>& into,
                             bool keepEmpty) {
        Element item = list;
        // A list without children is valid and adds nothing. One wrongly named child makes the
        // whole chunk fail.
        if (!toFirstChildElement(item)) return true;
        do {
            if (!hasName(item, itemName)) return false;
            std::string text = getTextOrEmpty(item);
            if (keepEmpty || !text.empty()) into.insert(std::move(text));
        } while (toNextSiblingElement(item));
        return true;
    };

    do {
        if (hasName(child, "properties")) {
            Element property = child;
            // In a do-while loop, continue jumps to the condition, so the cursor still moves on to
            // the next section.
            if (!toFirstChildElement(property)) continue;
            do {
                // Unknown properties are ignored, and a repeated one overwrites the earlier text.
                // Banks given here join those of a "banks" list in the same set.
                const std::string key = OV::OVXML::getElementName(property);
                std::string* field = key == "name"      ? &name
                                     : key == "vendor"  ? &vendor
                                     : key == "author"  ? &author
                                     : key == "comment" ? &comment
                                     : key == "color"   ? &color
                                     : key == "inputs"  ? &inputs
                                     : key == "outputs" ? &outputs
                                                        : nullptr;
                if (field) {
                    *field = getTextOrEmpty(property);
                } else if (key == "bank") {
                    if (std::string bank = getTextOrEmpty(property); !bank.empty()) banks.insert(bank);
                }
            } while (toNextSiblingElement(property));
        } else if (hasName(child, "banks")) {
            if (!readList(child, "bank", banks, false)) return false;
        } else if (hasName(child, "components")) {
            // At version 322 a component "Osc" goes into components and modules. At 321 it goes
            // into modules only, and components stays empty.
            if (version >= kFirstComponentsVersion) {
                if (!readList(child, "component", components, true)) return false;
                modules.insert(components.begin(), components.end());
            } else if (!readList(child, "component", modules, true)) {
                return false;
            }
        } else if (hasName(child, "modules")) {
            if (!readList(child, "module", modules, false)) return false;
            olderLayout = false;
        } else if (hasName(child, "attributes")) {
            if (!readAttributeList(child)) return false;
        }
    } while (toNextSiblingElement(child));
    return true;
}

// Serves both layouts. An "attribute" without children or without a value is skipped, along with
// any user set it names, but an element of another name fails the list.
bool SoundInfo::readAttributeList(const Element& list) {
    Element attribute = list;
    if (!toFirstChildElement(attribute)) return true;
    do {
        if (!hasName(attribute, "attribute")) return false;
        Element part = attribute;
        if (!toFirstChildElement(part)) continue;
        std::string value;
        std::string userSet;
        do {
            if (hasName(part, "value"))
                value = getTextOrEmpty(part);
            else if (hasName(part, "user-set"))
                userSet = getTextOrEmpty(part);
        } while (toNextSiblingElement(part));
        if (value.empty()) continue;
        attributes.insert(value);
        // When a value occurs twice, the last non-empty user set wins; a later entry without one
        // leaves the earlier assignment in place.
        if (!userSet.empty()) attributeUserSets[value] = userSet;
    } while (toNextSiblingElement(attribute));
    return true;
}

} // namespace OV::SND
