// Element helpers, the cursor and the text conversions.
#include <gtest/gtest.h>

#include <string>

#include <xercesc/dom/DOMNode.hpp>

#include "ovxml/v1/XmlConvert_OVXML.h"
#include "ovxml/v1/XmlCursor_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"

using namespace OV::OVXML;

namespace {

// Parsing again into the same doc replaces its tree, so handles from an earlier call must not be
// used after the next one.
Element parsedRoot(Document& doc, const std::string& text) {
    Element root;
    EXPECT_TRUE(doc.parseBuffer(text)) << text;
    EXPECT_TRUE(doc.getRootElement(root));
    return root;
}

} // namespace

TEST(XmlElement, SetElementTextReplacesTheFirstTextChild) {
    Document doc;
    ASSERT_TRUE(doc.create("r"));
    Element root;
    ASSERT_TRUE(doc.getRootElement(root));
    setElementText(root, "one");
    setElementTextString(root, std::string("two"));
    setElementTextCopy("three", root);
    std::string out;
    ASSERT_TRUE(doc.serialize(out));
    // Three setters in turn leave a single text. Had they added text nodes instead of replacing
    // the first, the root would read "onetwothree".
    EXPECT_NE(out.find("<r>three</r>"), std::string::npos) << out;
}

TEST(XmlElement, GetTextTakesTheLastTextChildAndIgnoresCdata) {
    Document doc;
    // The root has two text children split by <c/>, and then a CDATA section, which the DOM keeps
    // as a node of another type. The last plain text node wins, so the answer is neither "first"
    // nor "cdata".
    Element root = parsedRoot(doc, "<r>first<c/>second<![CDATA[cdata]]></r>");
    std::string text;
    ASSERT_TRUE(getText(root, text));
    EXPECT_EQ(text, "second");

    Element only = parsedRoot(doc, "<r><![CDATA[cdata]]></r>");
    // A marker value shows that a false answer leaves the out parameter untouched.
    text = "kept";
    EXPECT_FALSE(getText(only, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(getTextOrEmpty(parsedRoot(doc, "<r/>")), "");
    // Only direct children count: text inside a child element is not gathered into that of its
    // parent.
    EXPECT_EQ(getTextOrEmpty(parsedRoot(doc, "<r><c>deep</c></r>")), "");
}

TEST(XmlElement, AttributesAreFoundByExactNameOnElementsOnly) {
    Document doc;
    Element root = parsedRoot(doc, "<r Name='upper' name='lower' empty=''>text</r>");
    std::string v = "unchanged";
    EXPECT_TRUE(getAttribute(root, "name", v));
    EXPECT_EQ(v, "lower");
    // An attribute that is present but empty counts as found, and the out string is overwritten
    // with the empty value.
    EXPECT_TRUE(getAttribute(root, "empty", v));
    EXPECT_EQ(v, "");
    v = "unchanged";
    EXPECT_FALSE(getAttribute(root, "NAME", v));
    EXPECT_EQ(v, "unchanged");
    // A handle can wrap any DOM node, here the text inside r. Only elements carry attributes, so
    // the lookup must answer false rather than treat the node as an element.
    Element text(root.node->getFirstChild());
    EXPECT_FALSE(getAttribute(text, "name", v));
    EXPECT_FALSE(getAttribute(Element(), "name", v));
}

TEST(XmlElement, SetAttributeReplacesAnExistingValue) {
    Document doc;
    Element root = parsedRoot(doc, "<r a='1'/>");
    // The name a already exists and gets a new value, whereas b below is added.
    setAttribute(root, "a", "2");
    setAttributeString(root, "b", std::string("3"));
    std::string v;
    ASSERT_TRUE(getAttribute(root, "a", v));
    EXPECT_EQ(v, "2");
    ASSERT_TRUE(getAttribute(root, "b", v));
    EXPECT_EQ(v, "3");
}

TEST(XmlElement, NavigationSkipsNonElementsAndStaysPutAtTheEnds) {
    Document doc;
    // Blank text, a comment and a processing instruction lie between the elements, so a plain DOM
    // step would land on one of them first.
    Element root = parsedRoot(doc, "<r> <!--c--> <a/> text <?pi x?> <b/> </r>");
    Element e = root;
    ASSERT_TRUE(toFirstChildElement(e));
    EXPECT_EQ(getElementName(e), "a");
    ASSERT_TRUE(toNextSiblingElement(e));
    EXPECT_EQ(getElementName(e), "b");
    EXPECT_FALSE(toNextSiblingElement(e));
    EXPECT_EQ(getElementName(e), "b");
    EXPECT_FALSE(toFirstChildElement(e));
    moveToParent(e);
    EXPECT_EQ(e, root);
    // Climbing does not stop at the root element: its parent is the document node, which answers
    // to the DOM name "#document". Only above that does toParent fail, so a loop going upwards
    // must test for the root itself.
    ASSERT_TRUE(toParent(e));
    EXPECT_EQ(getElementName(e), "#document");
    EXPECT_FALSE(toParent(e));

    Element none;
    EXPECT_FALSE(toNextSiblingElement(none));
    EXPECT_FALSE(toParent(none));
    moveToParent(none);
    EXPECT_TRUE(none.isEmpty());
    // An empty handle matches no name, not even the empty one, although getElementName gives an
    // empty string for it.
    EXPECT_FALSE(hasName(none, ""));
    EXPECT_EQ(getElementName(none), "");
}

TEST(XmlElement, RefusedNamesCreateNothing) {
    Document doc;
    ASSERT_TRUE(doc.create("r"));
    Element root;
    ASSERT_TRUE(doc.getRootElement(root));
    Element out;
    addChildElement(root, "1bad", "x", &out);
    EXPECT_TRUE(out.isEmpty());
    Element handle = root;
    EXPECT_FALSE(appendChildElement(handle, "bad name"));
    EXPECT_EQ(handle, root);
    setAttribute(root, "bad name", "v");
    // The handle still stands on the root, so finding no child proves that neither refused name
    // left an element behind.
    EXPECT_FALSE(toFirstChildElement(handle));
}

TEST(XmlElement, UnwritableCharactersFailTheSerialisation) {
    Document doc;
    ASSERT_TRUE(doc.create("r"));
    Element root;
    ASSERT_TRUE(doc.getRootElement(root));
    // The DOM takes U+0001 without complaint, but XML 1.0 cannot express it, so the error only
    // shows when the document is written.
    setElementText(root, "a\x01z");
    std::string out;
    EXPECT_FALSE(doc.serialize(out));
    EXPECT_TRUE(out.empty());
}

TEST(XmlCursor, RecordsMissingChildrenWithTheirPath) {
    Document doc;
    Element root = parsedRoot(doc, "<preset><env><decay>3</decay><sustain>4</sustain></env><lfo/></preset>");
    ElementCursor cursor(root);
    ASSERT_TRUE(cursor.enterChildNamed("env"));
    EXPECT_EQ(getElementName(cursor.startElement()), "env");
    EXPECT_FALSE(cursor.enterChildNamed("attack"));
    // A failed search puts the cursor back on its start, env, so the next search begins among the
    // same children.
    EXPECT_EQ(cursor.currentElement(), cursor.startElement());
    ASSERT_TRUE(cursor.enterChildNamed("sustain"));
    std::string text;
    cursor.currentText(text);
    EXPECT_EQ(text, "4");
    // Each leave goes up one level: from sustain to env, and the next one from env to the root.
    cursor.leave();
    EXPECT_EQ(getElementName(cursor.currentElement()), "env");
    cursor.leave();
    EXPECT_EQ(cursor.currentElement(), root);
    EXPECT_FALSE(cursor.enterChildNamed("mod"));
    ASSERT_EQ(cursor.missingPaths().size(), 2u);
    // The path runs from the document node down to the element whose children were searched and
    // ends with the name that was not found.
    EXPECT_EQ(cursor.missingPaths()[0], "#document:preset:env:attack");
    EXPECT_EQ(cursor.missingPaths()[1], "#document:preset:mod");

    // Switching the recording off changes only the list: the search still answers false, but the
    // count stays at 2.
    cursor.setRecordMissing(false);
    EXPECT_FALSE(cursor.enterChildNamed("other"));
    EXPECT_EQ(cursor.missingPaths().size(), 2u);
}

TEST(XmlCursor, WithoutChildElementsTheStartItselfIsTried) {
    Document doc;
    Element root = parsedRoot(doc, "<leaf>t</leaf>");
    ElementCursor cursor(root);
    // An element without child elements is compared by its own name, so leaf matches itself and
    // the cursor stays there. The second search fails in the same way and records x below leaf.
    EXPECT_TRUE(cursor.enterChildNamed("leaf"));
    EXPECT_FALSE(cursor.enterChildNamed("x"));
    EXPECT_EQ(cursor.missingPaths().at(0), "#document:leaf:x");
}

TEST(XmlCursor, NextSiblingNamedWalksPastOthers) {
    Document doc;
    Element root = parsedRoot(doc, "<r><slot>1</slot><gap/><slot>2</slot><tail/></r>");
    ElementCursor cursor(root);
    ASSERT_TRUE(cursor.enterChildNamed("slot"));
    Element handle = cursor.currentElement();
    // Passes over gap to the second slot and moves both the handle and the cursor's start there.
    ASSERT_TRUE(cursor.nextSiblingNamed(handle, "slot"));
    EXPECT_EQ(getTextOrEmpty(handle), "2");
    EXPECT_EQ(cursor.startElement(), handle);
    EXPECT_FALSE(cursor.nextSiblingNamed(handle, "slot"));
    EXPECT_EQ(getTextOrEmpty(handle), "2");
    // The recorded path holds the slot the search started from and then the name it looked for,
    // hence slot twice.
    EXPECT_EQ(cursor.missingPaths().at(0), "#document:r:slot:slot");
}

TEST(XmlConvert, TextToNumber) {
    // Conversion takes the longest leading number after blanks and gives 0 if there is none. In
    // "2e3" the integer reading stops at the e and gives 2, while the float reading takes the
    // exponent and gives 2000.
    struct Case {
        const char* text;
        int32_t asInt;
        float asFloat;
    } cases[] = {
        {"12abc", 12, 12.0f},
        {"", 0, 0.0f},
        {"-7", -7, -7.0f},
        {"  5", 5, 5.0f},
        {"x1", 0, 0.0f},
        {"1.5", 1, 1.5f},
        {"\xc3\xa9"
         "1",
         0, 0.0f},
        {"2e3", 2, 2000.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textToInt(c.text), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(textToFloat(c.text), c.asFloat) << c.text;
    }
}

TEST(XmlConvert, NumberToText) {
    EXPECT_EQ(formatFloat(0.5f), "0.500000");
    // The format has six decimals and no exponent. 1234567 is below 2^24, so a float holds it
    // exactly and no rounding shows.
    EXPECT_EQ(formatFloat(-1234567.0f), "-1234567.000000");
    std::string s;
    formatFloatInto(s, 1.0f / 3.0f);
    EXPECT_EQ(s, "0.333333");
    // The smallest int32_t is spelled as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    formatInt(s, -2147483647 - 1);
    EXPECT_EQ(s, "-2147483648");
}

TEST(XmlElement, MalformedUtf8IsDroppedOnTheWayIn) {
    Document doc;
    ASSERT_TRUE(doc.create("r"));
    Element root;
    ASSERT_TRUE(doc.getRootElement(root));
    // FF can never occur in UTF-8 and is dropped alone, while the valid é after it survives. The
    // literal is split because b is a hex digit and would otherwise join the escape.
    setAttribute(root, "v",
                 "a\xff"
                 "b\xc3\xa9");
    setElementText(root, "x\xc0y");
    std::string v;
    ASSERT_TRUE(getAttribute(root, "v", v));
    EXPECT_EQ(v, "ab\xc3\xa9");
    EXPECT_EQ(getTextOrEmpty(root), "xy");
}
