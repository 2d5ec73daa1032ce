// Element handles over the Xerces DOM and the helpers that navigate, read and
// build elements with UTF-8 names and texts. A handle does not own its node;
// it stays valid while the document that holds the node lives.
#pragma once

#include <cstdint>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace OV::OVXML {

struct Element {
    xercesc::DOMNode* node = nullptr;

    Element() = default;
    explicit Element(xercesc::DOMNode* n) : node(n) {}
    bool isEmpty() const { return node == nullptr; }
    bool operator==(const Element&) const = default;
};

// Building. A name the DOM refuses (not an XML name) creates nothing.
void addChildElement(Element& parent, const char* name, const char* text, Element* out);
bool appendChildElement(Element& handle, const char* name);
bool appendChildElementString(Element& handle, const std::string& name);
void setAttribute(Element& element, const char* name, const char* value);
void setAttributeString(Element& element, const char* name, const std::string& value);
void setElementText(Element& element, const char* text);
void setElementTextString(Element& element, const std::string& text);
void setElementTextCopy(std::string text, Element& element);
void setElementInt(int32_t value, Element& element);
void setElementUInt(uint32_t value, Element& element);

// Reading. Out parameters are assigned only when the answer is true.
bool getAttribute(const Element& element, const char* name, std::string& out);
bool getAttributeString(const Element& element, const std::string& name, std::string& out);
bool getText(const Element& element, std::string& out);
std::string getTextOrEmpty(const Element& element);
std::string getElementName(const Element& element);
bool hasName(const Element& element, const char* name);
bool hasNameString(const Element& element, const std::string& name);

// Navigation: on false the handle is left where it was.
bool toFirstChildElement(Element& handle);
bool toNextSiblingElement(Element& handle);
bool toParent(Element& handle);
void moveToParent(Element& handle);

} // namespace OV::OVXML
