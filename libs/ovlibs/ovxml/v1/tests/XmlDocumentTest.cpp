// Documents: building, serialising, parsing, and refusing bad or hostile input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"

using namespace OV::OVXML;

namespace {

// Uses EXPECT_TRUE because the fatal ASSERT macros only compile in functions that return void. On
// failure the test goes on with whatever text holds.
std::string serialized(const Document& doc) {
    std::string text;
    EXPECT_TRUE(doc.serialize(text));
    return text;
}

Element rootOf(const Document& doc) {
    Element root;
    EXPECT_TRUE(doc.getRootElement(root));
    return root;
}

} // namespace

TEST(XmlDocument, BuiltDocumentPassesXmllintAndReadsBack) {
    Document doc;
    ASSERT_TRUE(doc.create("preset"));
    Element root = rootOf(doc);
    setAttribute(root, "version", "2");
    // The value holds a non-ASCII letter and the characters that XML must escape, so it survives
    // only if the writer escapes them and the parser undoes it.
    setAttributeString(root, "name", "Bäss & <Lead> \"x\"");
    Element env;
    addChildElement(root, "env", nullptr, &env);
    Element attack;
    addChildElement(env, "attack", "0.25", &attack);
    Element level;
    addChildElement(env, "level", nullptr, &level);
    setElementInt(-42, level);
    // appendChildElement moves the handle it is given onto the new child, so a copy is passed and
    // root stays on the root element.
    Element cursor = root;
    ASSERT_TRUE(appendChildElement(cursor, "lfo"));
    EXPECT_EQ(getElementName(cursor), "lfo");
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a detour through int32_t
    // would show as a negative number.
    setElementUInt(4000000000u, cursor);

    const std::string text = serialized(doc);
    ovxml_test::TempFolder tmp;
    ovxml_test::writeText(tmp / "doc.xml", text);
    const std::string cmd = "xmllint --noout --nonet '" + (tmp / "doc.xml").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << text;

    Document back;
    ASSERT_TRUE(back.parseBuffer(text));
    Element r = rootOf(back);
    EXPECT_TRUE(hasName(r, "preset"));
    std::string value;
    ASSERT_TRUE(getAttribute(r, "name", value));
    EXPECT_EQ(value, "Bäss & <Lead> \"x\"");
    ASSERT_TRUE(getAttributeString(r, std::string("version"), value));
    EXPECT_EQ(value, "2");
    Element e = r;
    ASSERT_TRUE(toFirstChildElement(e));
    EXPECT_EQ(getElementName(e), "env");
    // A second handle walks the children of env, so that e still stands on env and can step on to
    // its sibling lfo afterwards.
    Element a = e;
    ASSERT_TRUE(toFirstChildElement(a));
    EXPECT_EQ(getTextOrEmpty(a), "0.25");
    ASSERT_TRUE(toNextSiblingElement(a));
    EXPECT_EQ(getTextOrEmpty(a), "-42");
    ASSERT_TRUE(toNextSiblingElement(e));
    EXPECT_EQ(getTextOrEmpty(e), "4000000000");
    // The failed step must leave e on lfo; the name check and the climb to the parent below both
    // rely on that.
    EXPECT_FALSE(toNextSiblingElement(e));
    EXPECT_EQ(getElementName(e), "lfo");
    ASSERT_TRUE(toParent(e));
    EXPECT_TRUE(hasNameString(e, "preset"));
}

TEST(XmlDocument, XmllintOutputOfOurTextParsesToTheSameTree) {
    Document doc;
    ASSERT_TRUE(doc.create("list"));
    Element root = rootOf(doc);
    for (int i = 0; i < 3; ++i) {
        Element item;
        addChildElement(root, "item", ("t" + std::to_string(i)).c_str(), &item);
        setAttribute(item, "id", std::to_string(i).c_str());
    }
    ovxml_test::TempFolder tmp;
    ovxml_test::writeText(tmp / "a.xml", serialized(doc));
    // The option --noblanks drops blank text nodes, so the file read back is laid out by xmllint
    // and not by our writer.
    const std::string cmd = "xmllint --nonet --noblanks --output '" + (tmp / "b.xml").string() + "' '" +
                            (tmp / "a.xml").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Document back;
    ASSERT_TRUE(back.parseBuffer(ovxml_test::readText(tmp / "b.xml")));
    Element e = rootOf(back);
    ASSERT_TRUE(toFirstChildElement(e));
    int n = 0;
    // The handle already stands on the first item, so the body runs before the first step.
    // Comparing with n checks the order as well as the content, and the count after the loop
    // catches items that are missing at the end.
    do {
        std::string id;
        ASSERT_TRUE(getAttribute(e, "id", id));
        EXPECT_EQ(id, std::to_string(n));
        EXPECT_EQ(getTextOrEmpty(e), "t" + std::to_string(n));
        ++n;
    } while (toNextSiblingElement(e));
    EXPECT_EQ(n, 3);
}

TEST(XmlDocument, MalformedDocumentsAreRefusedWhole) {
    // Each text breaks well-formedness in one way: no root, an unclosed or wrongly nested element,
    // a second root, a repeated attribute, an undeclared entity, plain text, a forbidden control
    // character, and bytes that are not UTF-8.
    const char* cases[] = {
        "",
        "<a>",
        "<a><b></a>",
        "<a></a><b/>",
        "<a x='1' x='2'/>",
        "<a>&undefined;</a>",
        "not xml at all",
        "<a>\x01</a>",
        "<a>\xff\xfe</a>",
    };
    for (const char* text : cases) {
        Document doc;
        EXPECT_FALSE(doc.parseBuffer(std::string(text))) << text;
        // No partial tree is kept: even where the parser had already seen a valid start, such as
        // "<a><b>", the document ends up empty.
        EXPECT_TRUE(doc.isEmpty()) << text;
        Element root;
        EXPECT_FALSE(doc.getRootElement(root)) << text;
    }
}

TEST(XmlDocument, NestedEntityExpansionIsRefused) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    // Each entity names the one below it ten times, so lol1 stands for 10 copies of "lol" and lol9
    // for 10^9, about 3 GB of text from a very short document. The parse has to stop before that
    // expansion completes.
    for (int i = 1; i <= 9; ++i) {
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            text += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<lolz>&lol9;</lolz>\n";
    Document doc;
    EXPECT_FALSE(doc.parseBuffer(text));
    EXPECT_TRUE(doc.isEmpty());
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNotLoaded) {
    ovxml_test::TempFolder tmp;
    // Both files really exist, so the results below cannot come from a path that was not found.
    ovxml_test::writeText(tmp / "secret.txt", "top-secret");
    ovxml_test::writeText(tmp / "evil.dtd", "<!ENTITY inner \"from-dtd\">");
    const std::string secret = "file://" + (tmp / "secret.txt").string();
    const std::string dtd = "file://" + (tmp / "evil.dtd").string();

    const std::string general =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY s SYSTEM \"" + secret + "\">]><r>&s;</r>";
    // An entity whose text would come from a file is refused with the document: nothing of the
    // file can reach the tree.
    Document doc;
    EXPECT_FALSE(doc.parseBuffer(general));
    EXPECT_TRUE(doc.isEmpty());

    // Naming an external DTD is not an error in itself: the document is accepted and its own text
    // arrives unchanged.
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"" + dtd + "\"><r>x</r>";
    ASSERT_TRUE(doc.parseBuffer(external));
    EXPECT_EQ(getTextOrEmpty(rootOf(doc)), "x");

    const std::string viaDtd = "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"" + dtd + "\"><r>&inner;</r>";
    // The external DTD is never read: the entity it would declare stays out of the text, and as the
    // document names a DTD it did not read, an entity it cannot resolve is no error.
    ASSERT_TRUE(doc.parseBuffer(viaDtd));
    EXPECT_EQ(getElementName(rootOf(doc)), "r");
    EXPECT_EQ(getTextOrEmpty(rootOf(doc)), "");
}

TEST(XmlDocument, PredefinedAndCharacterReferencesAreNotLimited) {
    std::string text = "<r>";
    // 5000 rounds with two references each give 10000 characters, "&A" repeated. Such references
    // are not declared entities, so the limit that stops nested expansion must not count them.
    for (int i = 0; i < 5000; ++i)
        text += "&amp;&#x41;";
    text += "</r>";
    Document doc;
    ASSERT_TRUE(doc.parseBuffer(text));
    const std::string value = getTextOrEmpty(rootOf(doc));
    EXPECT_EQ(value.size(), 10000u);
    EXPECT_EQ(value.substr(0, 4), "&A&A");
}

TEST(XmlDocument, DeclaredEncodingsArriveAsUtf8) {
    // The single byte E9 is é in ISO-8859-1 but is malformed as UTF-8 before "<", so the parse
    // succeeds only if the declared encoding is honoured.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xe9</r>";
    Document doc;
    ASSERT_TRUE(doc.parseBuffer(latin1));
    EXPECT_EQ(getTextOrEmpty(rootOf(doc)), "caf\xc3\xa9");
    std::string out;
    ASSERT_TRUE(doc.serialize(out));
    // The writer puts out the letter as its two UTF-8 bytes, not as a character reference and not
    // in the encoding the input declared.
    EXPECT_NE(out.find("caf\xc3\xa9"), std::string::npos);
}

TEST(XmlDocument, RootElementByIndex) {
    Document doc;
    ASSERT_TRUE(doc.parseBuffer(std::string("<!-- lead --><root/>")));
    Element e;
    // The index counts all top-level nodes, not just elements: 0 is the comment, which is refused
    // as it is no element, 1 is the root and 2 is past the end. -1 finds the root wherever it
    // stands; other negative values are refused.
    EXPECT_FALSE(doc.getRootElement(e, 0));
    ASSERT_TRUE(doc.getRootElement(e, 1));
    EXPECT_EQ(getElementName(e), "root");
    EXPECT_FALSE(doc.getRootElement(e, 2));
    EXPECT_FALSE(doc.getRootElement(e, -2));
    ASSERT_TRUE(doc.getRootElement(e, -1));
    EXPECT_EQ(getElementName(e), "root");
    doc.release();
    // After release the document has no root to hand out. The handle e still points at the old
    // node and must not be used any more.
    EXPECT_FALSE(doc.getRootElement(e));
}

TEST(XmlDocument, CreateReplacesAParsedDocument) {
    Document doc;
    ASSERT_TRUE(doc.parseBuffer(std::string("<old/>")));
    ASSERT_TRUE(doc.create("new"));
    EXPECT_EQ(getElementName(rootOf(doc)), "new");
    // A refused name does not bring back or keep the earlier tree: the old document is gone even
    // though no new one was made.
    EXPECT_FALSE(doc.create("not a name"));
    EXPECT_TRUE(doc.isEmpty());
}

TEST(XmlDocument, AFewInternalEntitiesStillExpand) {
    // Here &both; contains &co; twice, so the root's content needs four expansions in all, few
    // enough to be accepted. The test checks that the document parses, not what the expanded text
    // is.
    const std::string text =
        "<!DOCTYPE r [<!ENTITY co \"Orvalis\"><!ENTITY both \"&co;+&co;\">]><r>&both;&co;</r>";
    Document doc;
    ASSERT_TRUE(doc.parseBuffer(text));
    EXPECT_EQ(getElementName(rootOf(doc)), "r");
}

TEST(XmlLayerDeathTest, SecondInitialisationEndsTheProcess) {
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on from a bare fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The platform is already started when the test body runs, so this call is the second one. It
    // must end the process with code 1 and print the given text to stderr, which EXPECT_EXIT
    // matches as a pattern.
    EXPECT_EXIT(initialize(), ::testing::ExitedWithCode(1), "Error Init_XML:36");
}
