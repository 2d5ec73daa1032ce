// Element handles over the Xerces DOM and their helpers.
#include "ovxml/v1/XmlElement_OVXML.h"

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLException.hpp>

#include "ovxml/v1/XmlConvert_OVXML.h"
#include "ovxml/v1/XmlText_OVXML.h"

using namespace xercesc;

namespace OV::OVXML {
namespace {

// The DOM returns null as the owner of a document node, so the document has to stand for itself;
// this lets a root be added through a handle on the document.
DOMDocument* ownerDocumentOf(DOMNode* node) {
    if (node->getNodeType() == DOMNode::DOCUMENT_NODE) return static_cast<DOMDocument*>(node);
    return node->getOwnerDocument();
}

// The node type is tested before the static_cast, because a handle can also stand on the document
// node, for instance after toParent from the root.
DOMElement* asElement(const Element& e) {
    if (!e.node || e.node->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
    return static_cast<DOMElement*>(e.node);
}

DOMNode* firstTextChild(DOMNode* node) {
    for (DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling())
        if (c->getNodeType() == DOMNode::TEXT_NODE) return c;
    return nullptr;
}

DOMNode* nextElementSibling(DOMNode* node) {
    for (DOMNode* s = node->getNextSibling(); s; s = s->getNextSibling())
        if (s->getNodeType() == DOMNode::ELEMENT_NODE) return s;
    return nullptr;
}

DOMNode* firstElementChild(DOMNode* node) {
    for (DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling())
        if (c->getNodeType() == DOMNode::ELEMENT_NODE) return c;
    return nullptr;
}

// The DOM reports refused names and operations on read-only nodes by throwing;
// no Xerces exception leaves this layer.
template <class F> bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const DOMException&) {
    } catch (const XMLException&) {
    }
    return false;
}

} // namespace

// A null text creates no text node, while an empty one creates an empty node. Failure is not
// returned; callers see it by out staying as it was.
void addChildElement(Element& parent, const char* name, const char* text, Element* out) {
    if (!parent.node || !name) return;
    DOMNode* created = nullptr;
    guarded([&] {
        DOMDocument* doc = ownerDocumentOf(parent.node);
        if (!doc) return;
        DOMElement* child = doc->createElement(DETAIL::toXmlText(name).c_str());
        parent.node->appendChild(child);
        if (text) child->appendChild(doc->createTextNode(DETAIL::toXmlText(text).c_str()));
        // Set last, so out receives the child only after each step has gone through without an
        // exception.
        created = child;
    });
    if (created && out) out->node = created;
}

// Moves the handle down to the new child, so repeated calls build a nested chain. The fresh local
// handle shows whether anything was created, and on failure the caller's handle keeps its place.
bool appendChildElement(Element& handle, const char* name) {
    Element child;
    addChildElement(handle, name, nullptr, &child);
    if (child.isEmpty()) return false;
    handle = child;
    return true;
}

bool appendChildElementString(Element& handle, const std::string& name) {
    return appendChildElement(handle, name.c_str());
}

// Replaces the value if the attribute exists. A null name, or a handle that is not on an element,
// changes nothing.
void setAttribute(Element& element, const char* name, const char* value) {
    DOMElement* e = asElement(element);
    if (!e || !name) return;
    guarded([&] { e->setAttribute(DETAIL::toXmlText(name).c_str(), DETAIL::toXmlText(value).c_str()); });
}

void setAttributeString(Element& element, const char* name, const std::string& value) {
    setAttribute(element, name, value.c_str());
}

// Rewrites the first text child or appends one if there is none, so child elements and further
// text nodes are kept.
void setElementText(Element& element, const char* text) {
    if (!element.node) return;
    guarded([&] {
        const std::u16string t = DETAIL::toXmlText(text);
        if (DOMNode* existing = firstTextChild(element.node)) {
            existing->setNodeValue(t.c_str());
            // Leaves only the lambda, skipping the append below.
            return;
        }
        if (DOMDocument* doc = ownerDocumentOf(element.node))
            element.node->appendChild(doc->createTextNode(t.c_str()));
    });
}

void setElementTextString(Element& element, const std::string& text) {
    setElementText(element, text.c_str());
}

void setElementTextCopy(std::string text, Element& element) {
    setElementText(element, text.c_str());
}

void setElementInt(int32_t value, Element& element) {
    std::string text;
    formatInt(text, value);
    setElementText(element, text.c_str());
}

void setElementUInt(uint32_t value, Element& element) {
    // Converted as unsigned, since formatInt takes a signed number and would print 4294967295 as
    // -1.
    setElementText(element, std::to_string(value).c_str());
}

// Walks the attribute map because the DOM's own getAttribute returns an empty string for a missing
// attribute as well as for an empty one. The name must match exactly, and out is written only when
// it is found.
bool getAttribute(const Element& element, const char* name, std::string& out) {
    DOMElement* e = asElement(element);
    if (!e || !name) return false;
    DOMNamedNodeMap* attributes = e->getAttributes();
    if (!attributes) return false;
    const XMLSize_t n = attributes->getLength();
    for (XMLSize_t i = 0; i < n; ++i) {
        DOMNode* a = attributes->item(i);
        if (DETAIL::fromXmlText(a->getNodeName()) == name) {
            out = DETAIL::fromXmlText(a->getNodeValue());
            return true;
        }
    }
    return false;
}

bool getAttributeString(const Element& element, const std::string& name, std::string& out) {
    return getAttribute(element, name.c_str(), out);
}

// Takes the last direct text child: for <a>x<b/>y</a> the result is "y". Text inside child
// elements is not collected. Without a text child the result is false and out keeps its value.
bool getText(const Element& element, std::string& out) {
    if (!element.node) return false;
    DOMNode* last = nullptr;
    for (DOMNode* c = element.node->getFirstChild(); c; c = c->getNextSibling())
        if (c->getNodeType() == DOMNode::TEXT_NODE) last = c;
    if (!last) return false;
    out = DETAIL::fromXmlText(last->getNodeValue());
    return true;
}

// Missing text and empty text look the same here; getText tells them apart.
std::string getTextOrEmpty(const Element& element) {
    std::string text;
    getText(element, text);
    return text;
}

std::string getElementName(const Element& element) {
    if (!element.node) return {};
    return DETAIL::fromXmlText(element.node->getNodeName());
}

// Compares the full node name, so a namespace prefix in the document must be part of name. Case
// matters, and an empty handle or null name matches nothing.
bool hasName(const Element& element, const char* name) {
    if (!element.node || !name) return false;
    return getElementName(element) == name;
}

bool hasNameString(const Element& element, const std::string& name) {
    if (!element.node) return false;
    return getElementName(element) == name;
}

// The handle moves only on success. ElementCursor relies on this when it begins a search at an
// element without children.
bool toFirstChildElement(Element& handle) {
    if (!handle.node) return false;
    DOMNode* c = firstElementChild(handle.node);
    if (!c) return false;
    handle.node = c;
    return true;
}

// Passes over text and comments between elements; at the last element the handle stays there.
bool toNextSiblingElement(Element& handle) {
    if (!handle.node) return false;
    DOMNode* s = nextElementSibling(handle.node);
    if (!s) return false;
    handle.node = s;
    return true;
}

// From the root element this reaches the document node, which has no parent, so the next call
// returns false and stays.
bool toParent(Element& handle) {
    if (!handle.node) return false;
    DOMNode* p = handle.node->getParentNode();
    if (!p) return false;
    handle.node = p;
    return true;
}

// For callers that need no result; at the top the handle simply does not move.
void moveToParent(Element& handle) {
    toParent(handle);
}

} // namespace OV::OVXML
