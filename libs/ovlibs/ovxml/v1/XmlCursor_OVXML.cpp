// A cursor that walks expected child elements by name.
#include "ovxml/v1/XmlCursor_OVXML.h"

#include <xercesc/dom/DOMNode.hpp>

namespace OV::OVXML {

ElementCursor::ElementCursor(const Element& element) : current(element), start(element) {}

// On success start moves down to the match, so a further call searches one level deeper and leave
// goes back up. On failure start stays put and the path is recorded.
bool ElementCursor::enterChildNamed(const char* name) {
    current = start;
    toFirstChildElement(current);
    // Without a child element the search begins at start itself.
    while (current.isEmpty() || !hasName(current, name)) {
        if (current.isEmpty() || !toNextSiblingElement(current)) {
            recordMissing(name);
            current = start;
            return false;
        }
    }
    start = current;
    return true;
}

// The handle and start change only on a match, so a loop over equal siblings ends with both on the
// last one found.
bool ElementCursor::nextSiblingNamed(Element& handle, const char* name) {
    current = handle;
    do {
        if (!toNextSiblingElement(current)) {
            recordMissing(name);
            return false;
        }
    } while (!hasName(current, name));
    handle = current;
    start = current;
    return true;
}

// At the topmost node there is no parent, so start stays where it is.
void ElementCursor::leave() {
    if (start.isEmpty()) {
        current = Element();
        return;
    }
    toParent(start);
    current = start;
}

void ElementCursor::currentText(std::string& out) const {
    out = getTextOrEmpty(current);
}

void ElementCursor::recordMissing(const char* name) {
    if (!recordsMissing) return;
    std::string path = name ? name : "";
    // Climbs from start and prepends each name: a missing c below a and b becomes
    // "#document:a:b:c".
    for (xercesc::DOMNode* node = start.node; node; node = node->getParentNode())
        path = getElementName(Element(node)) + ":" + path;
    missing.push_back(std::move(path));
}

} // namespace OV::OVXML
