// A cursor that walks expected child elements by name and remembers the paths
// of those it did not find, so a reader can say what a file lacked.
#pragma once

#include <string>
#include <vector>

#include "ovxml/v1/XmlElement_OVXML.h"

namespace OV::OVXML {

class ElementCursor {
public:
    explicit ElementCursor(const Element& element);

    bool enterChildNamed(const char* name);
    bool nextSiblingNamed(Element& handle, const char* name);
    void leave();
    void currentText(std::string& out) const;
    void recordMissing(const char* name);

    const std::vector<std::string>& missingPaths() const { return missing; }
    const Element& currentElement() const { return current; }
    const Element& startElement() const { return start; }
    void setRecordMissing(bool enabled) { recordsMissing = enabled; }

private:
    // Each path runs from the document node's name to the missing name, joined by colons.
    std::vector<std::string> missing;
    Element current;
    Element start;
    bool recordsMissing = true;
};

} // namespace OV::OVXML
