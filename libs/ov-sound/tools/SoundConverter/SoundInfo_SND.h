// The database side's sound-information record, read from the 'info' chunk of older sound and
// performance documents (an XML document in the document-header layout "OV_DOC_HEADER" or the
// "soundinfo" layout). A plain value record; reading runs on the calling thread.
#pragma once

#include "ovxml/v1/XmlElement_OVXML.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace OV::GP {
class Stream;
}

namespace OV::SND {

struct SoundInfo {
    std::string name;
    std::string vendor;
    std::string author;
    std::string comment;
    // Decimal counts as text; empty when not given.
    std::string inputs;
    std::string outputs;
    // The tempo times 10 (1200 is 120) as decimal text; empty when not given. Only the document-header
    // layout carries one.
    std::string tempo;
    std::string color;
    std::set<std::string> banks;
    // Modules and components the sound uses.
    std::set<std::string> modules;
    // Components a "soundinfo" document of version 322 or later lists (each is in modules too).
    std::set<std::string> components;
    std::set<std::string> attributes;
    // Attribute value -> the user set that assigned it.
    std::map<std::string, std::string> attributeUserSets;
    // The document-header layout, or the "soundinfo" layout below version 322 without "modules".
    bool olderLayout = false;

    // Reads one info chunk from the stream's position: with a size, exactly that many bytes of XML;
    // without, an "XML " frame (tag, version at most 1, byte length, the bytes). bytesLeft, when
    // known, bounds what the chunk may take (a framed or given length beyond it is refused before
    // anything is read). The record is cleared first; after false it holds what was read so far.
    bool readInfoChunk(GP::Stream& stream, std::optional<uint32_t> size = std::nullopt,
                       std::optional<uint64_t> bytesLeft = std::nullopt);
    void clear();

    // The attribute groups of the document-header layout. Each starts with the cursor on its group
    // element and leaves it there on success.
    bool readCommonAttr(OVXML::Element& cursor);
    // isInstrument is set from "DeviceType"; the caller starts it at true.
    bool readTechnicalAttr(OVXML::Element& cursor, bool& isInstrument);
    bool readMusicalAttr(OVXML::Element& cursor, bool isInstrument);
    // Values in the attributes "A", "B", ... up to the first missing letter; those in `accepted`
    // go into attributes. The cursor moves on to the next sibling.
    bool readLetteredValues(OVXML::Element& cursor, const char* elementName,
                            const std::set<std::string>& accepted);
    // Erases the value and its user set; true when either was there.
    bool removeAttribute(const std::string& value);

private:
    bool readDocumentHeaderLayout(const OVXML::Element& root);
    bool readSoundInfoLayout(const OVXML::Element& root);
    bool readAttributeList(const OVXML::Element& list);
};

} // namespace OV::SND
