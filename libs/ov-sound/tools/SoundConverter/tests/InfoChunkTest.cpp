/*
 * Feeds info chunks to SoundInfo::readInfoChunk and checks the record that comes out, for both XML
 * layouts, for framed and raw bytes and for damaged input; the last test covers the number parser
 * textToUint. The layout tests build their text with the fixture and go through the read helper,
 * which asks xmllint first, so a refusal there comes from the reader's own rules and not from
 * broken XML. The size and prefix tests call the reader directly, because they need control over
 * the stream, the size and the limit. Modules, banks and attributes are compared as sets, so their
 * order in the XML does not matter.
 */
#include "InfoChunkFixture.h"
#include "SoundConverterEnvironment.h"

#include "ov-sound/tools/SoundConverter/NumberText_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

namespace OV::SND::TESTS {
namespace {

using Set = std::set<std::string>;

// The base class runs the start-up before each test body, so the attribute vocabulary that the
// document-header cases are checked against exists by the time a chunk is read.
class InfoChunk : public SoundConverterTest {
protected:
    // Reads the text as a framed chunk after xmllint has accepted it.
    bool read(const std::string& xml, SoundInfo& info) {
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns bool. The chunk is still read after a refusal.
        EXPECT_TRUE(xmllintAccepts(xml)) << xml;
        // Held in a named variable, since the stream made from it does not own the bytes.
        const std::vector<uint8_t> bytes = framedChunk(xml);
        return info.readInfoChunk(*streamOver(bytes));
    }
};

// Reads the undamaged default document, so each expected value below can be looked up in the
// members of DocumentHeaderXml.
TEST_F(InfoChunk, DocumentHeaderLayoutFillsTheRecord) {
    SoundInfo info;
    ASSERT_TRUE(read(DocumentHeaderXml{}.text(), info));
    EXPECT_TRUE(info.olderLayout);
    EXPECT_EQ(info.name, "Glass Keys");
    EXPECT_EQ(info.author, "Ann");
    EXPECT_EQ(info.vendor, "Orvalis");
    EXPECT_EQ(info.comment, "warm & round");
    EXPECT_EQ(info.color, "Blue");
    EXPECT_EQ(info.banks, Set{"Factory"});
    // A positive count keeps its number; 0 leaves the text empty.
    EXPECT_EQ(info.inputs, "2");
    EXPECT_EQ(info.outputs, "");
    EXPECT_EQ(info.tempo, "1200");
    EXPECT_EQ(info.modules, (Set{"Filter", "Wavetable Osc"}));
    // This layout has a single plug-in list, and its names end up in both sets.
    EXPECT_EQ(info.components, info.modules);
    // "Bogus" is in no value set, "Dark" stands behind a missing "B", "Synth" with "Lead" is refined.
    EXPECT_EQ(info.attributes,
              (Set{"Analog", "Bright", "Instrument", "Oneshot", "Piano/Keys", "Rock", "Synth Lead"}));
    // Both the attribute "Oneshot" and its user set come from the second info element, the one
    // behind the main block, so this also shows that the two blocks are merged.
    EXPECT_EQ(info.attributeUserSets, (std::map<std::string, std::string>{{"Oneshot", "Mine"}}));
}

// Each case changes one part of a fresh default document, so the result can be put down to that
// part. A missing version and 306 are read, 307 is not. Presence counts more than content: an
// empty Plugins element passes while a missing one fails, and a DeviceType that is not the first
// child fails although it is there.
TEST_F(InfoChunk, DocumentHeaderVersionsAndDamage) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no std::function.
        void (*change)(DocumentHeaderXml&);
        bool ok;
    } cases[] = {
        {"no doc_version", [](DocumentHeaderXml& d) { d.rootAttributes = ""; }, true},
        {"version 306", [](DocumentHeaderXml& d) { d.rootAttributes = R"( doc_version="306")"; }, true},
        {"version 307", [](DocumentHeaderXml& d) { d.rootAttributes = R"( doc_version="307")"; }, false},
        {"no extra info", [](DocumentHeaderXml& d) { d.extraInfo = ""; }, true},
        {"no Prop",
         [](DocumentHeaderXml& d) {
             // Keeps the other children of the group, though mostly empty, so that the missing
             // Prop is the only thing left to cause the refusal.
             d.common = "<commonAttr><DisplayName/><Author/><Vendor/><Bankname/>"
                        "<Comment/><Icon/><Color A=\"Red\"/></commonAttr>";
         },
         false},
        {"no plugins", [](DocumentHeaderXml& d) { d.plugins = ""; }, false},
        {"empty plugins", [](DocumentHeaderXml& d) { d.plugins = "<Plugins/>"; }, true},
        {"no NumOutputs",
         [](DocumentHeaderXml& d) { d.technicalProperties = R"(<TechnicalProperties NumInputs="1"/>)"; },
         false},
        {"no genre", [](DocumentHeaderXml& d) { d.genre = ""; }, false},
        {"DeviceType not first", [](DocumentHeaderXml& d) { d.deviceType = "<Other/>" + d.deviceType; },
         false},
        {"extra info damaged", [](DocumentHeaderXml& d) { d.extraInfo = "<info><value>x</value></info>"; },
         false},
    };
    for (const Case& c : cases) {
        DocumentHeaderXml document;
        c.change(document);
        SoundInfo info;
        EXPECT_EQ(read(document.text(), info), c.ok) << c.what;
        // The conversion to std::string compares the characters; comparing the two pointers would
        // depend on how the literals are stored.
        if (std::string(c.what) == "version 307") {
            EXPECT_EQ(info.name, "") << "nothing else is read";
        }
    }
}

// The tempo is an attribute of the musical group, kept like the counts: a positive number as its decimal
// text, anything else as no tempo. The group is read on either side.
TEST_F(InfoChunk, TempoOfTheMusicalGroup) {
    // The text is parsed and written anew, not copied: " 905 " comes back as "905". Zero, a
    // negative number, a word and a missing attribute all give the empty text, and none of them
    // makes the read fail.
    struct Case {
        const char* attributes;
        bool instrument;
        const char* tempo;
    } cases[] = {
        {R"( Tempo="1000")", true, "1000"}, {R"( Tempo="1000")", false, "1000"},
        {R"( Tempo=" 905 ")", true, "905"}, {"", true, ""},
        {R"( Tempo="0")", true, ""},        {R"( Tempo="-1200")", true, ""},
        {R"( Tempo="fast")", true, ""},     {R"( Other="7")", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + (c.instrument ? " instrument" : " effect"));
        DocumentHeaderXml document;
        document.musicalAttributes = c.attributes;
        // Turns the default document into an effect. The four elements are emptied and not
        // removed, so the document keeps its structure and the instrument values do not get in the
        // way.
        if (!c.instrument) {
            document.deviceType = R"(<DeviceType A="Effect"/>)";
            document.instrument = "<Instrument/>";
            document.type = "<Type/>";
            document.timbre = "<Timbre/>";
            document.articulation = "<Articulation/>";
        }
        SoundInfo info;
        ASSERT_TRUE(read(document.text(), info));
        EXPECT_EQ(info.tempo, c.tempo);
    }
    // A record read again holds no tempo of the one before.
    SoundInfo info;
    // The default document sets the tempo to "1200". The second read uses the same record and a
    // text without a tempo, so a value left over from the first would show.
    ASSERT_TRUE(read(DocumentHeaderXml{}.text(), info));
    ASSERT_TRUE(read(soundInfoXml("330", "<properties><name>n</name></properties>"), info));
    EXPECT_EQ(info.tempo, "");
}

// Type, timbre and genre keep their defaults, which is where "Analog", "Bright" and "Rock" come
// from. The cases vary how instrument and articulation combine: "Synth" with "Lead" becomes the
// single value "Synth Lead", while "Synth" with "Decaying" becomes "Synth Misc" and "Decaying"
// stays beside it.
TEST_F(InfoChunk, MusicalAttributesBySide) {
    struct Case {
        const char* deviceType;
        const char* instrument;
        const char* articulation;
        Set attributes;
    } cases[] = {
        {R"(<DeviceType A="Instrument"/>)",
         R"(<Instrument A="Synth"/>)",
         R"(<Articulation A="Lead"/>)",
         {"Instrument", "Synth Lead", "Analog", "Bright", "Rock"}},
        {R"(<DeviceType A="Instrument"/>)",
         R"(<Instrument A="Synth"/>)",
         R"(<Articulation A="Pad"/>)",
         {"Instrument", "Synth Pad", "Analog", "Bright", "Rock"}},
        {R"(<DeviceType A="Instrument"/>)",
         R"(<Instrument A="Synth"/>)",
         R"(<Articulation A="Decaying"/>)",
         {"Instrument", "Synth Misc", "Decaying", "Analog", "Bright", "Rock"}},
        // Without "Synth" a "Lead" stays what it is.
        {R"(<DeviceType A="Instrument"/>)",
         R"(<Instrument A="Organ"/>)",
         R"(<Articulation A="Lead"/>)",
         {"Instrument", "Organ", "Lead", "Analog", "Bright", "Rock"}},
        // No device type: the instrument side.
        {"<DeviceType/>",
         R"(<Instrument A="Bass"/>)",
         "<Articulation/>",
         {"Bass", "Analog", "Bright", "Rock"}},
        // The effect side checks against the effect sets: "Analog" is no effect mode.
        {R"(<DeviceType A="Effect"/>)",
         R"(<Instrument A="Reverb" B="Synth"/>)",
         R"(<Articulation A="Lead"/>)",
         {"Effect", "Reverb", "Bright", "Lead", "Rock"}},
    };
    for (const Case& c : cases) {
        DocumentHeaderXml document;
        document.deviceType = c.deviceType;
        document.instrument = c.instrument;
        document.articulation = c.articulation;
        // Without this the default extra info would add "Oneshot" to every expected set.
        document.extraInfo = "";
        SoundInfo info;
        ASSERT_TRUE(read(document.text(), info)) << c.instrument;
        EXPECT_EQ(info.attributes, c.attributes) << c.instrument << " " << c.articulation;
    }
}

TEST_F(InfoChunk, SoundInfoLayout) {
    // Shared by most cases. It holds an empty bank, which must not reach the bank set, and a
    // rating element, which must not disturb the read. It has no module list, so the cases can add
    // one.
    const std::string properties =
        "<properties><name>Bells</name><vendor>V</vendor><author>A</author>"
        "<comment>C</comment><color>Red</color><inputs>2</inputs><outputs>4</outputs>"
        "<bank>One</bank><bank/><rating>5</rating></properties>";
    // The version decides how the children are taken. 400 is read and 401 refused; a missing
    // version behaves like 321. At 321 the record counts as the older layout unless a modules
    // element is present. Component names always go into the modules here, but into the components
    // only at 322, not at 321.
    struct Case {
        const char* what;
        std::string version;
        std::string children;
        bool ok;
        bool olderLayout;
        Set modules;
        // An empty component is kept as an empty name, whereas an empty module is dropped. That is
        // why the "322 components" case expects "" in both sets and "321 with modules" does not.
        Set components;
    } cases[] = {
        {"401 refused", "401", properties, false, false, {}, {}},
        {"400 read", "400", properties, true, false, {}, {}},
        {"321 without modules", "321", properties, true, true, {}, {}},
        {"no version", "", properties, true, true, {}, {}},
        {"321 with modules",
         "321",
         properties + "<modules><module>Osc</module><module/></modules>",
         true,
         false,
         {"Osc"},
         {}},
        {"322 components",
         "322",
         "<components><component>Osc</component><component/></components>",
         true,
         false,
         {"", "Osc"},
         {"", "Osc"}},
        {"321 components",
         "321",
         "<components><component>Osc</component></components>",
         true,
         true,
         {"Osc"},
         {}},
        {"components damaged", "322", "<components><module>Osc</module></components>", false, false, {}, {}},
        {"modules damaged", "322", "<modules><component>Osc</component></modules>", false, false, {}, {}},
        {"banks damaged", "322", "<banks><bank>A</bank><folder>B</folder></banks>", false, false, {}, {}},
        {"other children passed over", "322", "<future><x/></future>" + properties, true, false, {}, {}},
        {"no child", "322", "", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SoundInfo info;
        EXPECT_EQ(read(soundInfoXml(c.version, c.children), info), c.ok) << c.what;
        // For a refused text only the result is checked; the remaining columns of such a case are
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(info.olderLayout, c.olderLayout) << c.what;
        EXPECT_EQ(info.modules, c.modules) << c.what;
        EXPECT_EQ(info.components, c.components) << c.what;
    }

    SoundInfo info;
    // Banks come from two places, the bank elements among the properties and the separate banks
    // list, and are joined in one set.
    ASSERT_TRUE(read(soundInfoXml("322", properties + "<banks><bank>Two</bank><bank/></banks>"), info));
    EXPECT_EQ(info.name, "Bells");
    EXPECT_EQ(info.vendor, "V");
    EXPECT_EQ(info.author, "A");
    EXPECT_EQ(info.comment, "C");
    EXPECT_EQ(info.color, "Red");
    EXPECT_EQ(info.inputs, "2");
    EXPECT_EQ(info.outputs, "4");
    EXPECT_EQ(info.banks, (Set{"One", "Two"}));

    // The root's name has to match in full: one extra letter behind "soundinfo" is enough for a
    // refusal, even with a known version and a valid child.
    SoundInfo other;
    EXPECT_FALSE(
        read("<?xml version=\"1.0\"?><soundinfos version=\"322\"><properties/></soundinfos>", other));
}

// An entry without a value, or with an empty one, is skipped together with its user set, and the
// list goes on. The unknown note element does not spoil "Dark".
TEST_F(InfoChunk, AttributeLists) {
    SoundInfo info;
    ASSERT_TRUE(
        read(soundInfoXml("322", "<attributes>"
                                 "<attribute><value>Bright</value><user-set>Mine</user-set></attribute>"
                                 "<attribute><value></value><user-set>Lost</user-set></attribute>"
                                 "<attribute><user-set>Lost too</user-set></attribute>"
                                 "<attribute/>"
                                 "<attribute><value>Dark</value><note>x</note></attribute>"
                                 "<attribute><value>Bright</value><user-set>Theirs</user-set></attribute>"
                                 "</attributes>"),
             info));
    EXPECT_EQ(info.attributes, (Set{"Bright", "Dark"}));
    // "Bright" is listed twice; the later user set replaces the earlier one, so "Mine" gives way
    // to "Theirs".
    EXPECT_EQ(info.attributeUserSets, (std::map<std::string, std::string>{{"Bright", "Theirs"}}));
    // Removing an attribute also takes its user set away, so no user set is left for a value the
    // record no longer has. The second removal finds nothing and answers false.
    EXPECT_TRUE(info.removeAttribute("Bright"));
    EXPECT_TRUE(info.attributeUserSets.empty());
    EXPECT_FALSE(info.removeAttribute("Bright"));

    SoundInfo damaged;
    EXPECT_FALSE(
        read(soundInfoXml("322", "<attributes><attribute><value>A</value></attribute><value>B</value>"
                                 "</attributes>"),
             damaged));
    EXPECT_EQ(damaged.attributes, Set{"A"}) << "what was read before the failure stays";
}

TEST_F(InfoChunk, FramesSizesAndHostileDocuments) {
    const std::string xml = soundInfoXml("322", "<properties><name>Framed</name></properties>");
    SoundInfo info;

    // Raw XML of a given size, with and without room for it.
    const std::vector<uint8_t> raw(xml.begin(), xml.end());
    // With a size given, the bytes are taken as bare XML without a frame. The optional third
    // argument is the number of bytes the chunk may use: exactly the text's size passes, one less
    // fails.
    EXPECT_TRUE(info.readInfoChunk(*streamOver(raw), uint32_t(raw.size())));
    EXPECT_EQ(info.name, "Framed");
    EXPECT_TRUE(info.readInfoChunk(*streamOver(raw), uint32_t(raw.size()), raw.size()));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(raw), uint32_t(raw.size()), raw.size() - 1));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(raw), 0u));
    EXPECT_EQ(info.name, "") << "cleared first";
    // One byte more than the stream holds; a short read must not be taken for a complete text.
    EXPECT_FALSE(info.readInfoChunk(*streamOver(raw), uint32_t(raw.size() + 1)));

    // Framed: the frame's length against the bytes left.
    const std::vector<uint8_t> framed = framedChunk(xml);
    // Without a size the frame's own length is used, and the limit has to cover the header as well
    // as the text. A limit of 11 is one byte short of the 12-byte header alone.
    EXPECT_TRUE(info.readInfoChunk(*streamOver(framed), std::nullopt, framed.size()));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framed), std::nullopt, framed.size() - 1));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framed), std::nullopt, 11));
    // The tag, the version and a text length of zero are each enough to refuse a frame.
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framedChunk(xml, 0x584D4C21))));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framedChunk(xml, OV::OVXML::kBlobTag, 2))));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framedChunk(""))));
    std::vector<uint8_t> forged = framed;
    // Bytes 8 to 11 hold the text length. Setting them all to 0xFF claims 4294967295 bytes, far
    // more than the stream has left.
    forged[8] = forged[9] = forged[10] = forged[11] = 0xFF;
    EXPECT_FALSE(info.readInfoChunk(*streamOver(forged)));

    // A stream already in error is not read.
    auto failed = streamOver(framed);
    failed->memoryStorage.state = OV::GP::IStorage::StateError;
    EXPECT_FALSE(info.readInfoChunk(*failed));
    OV::GP::Stream noStorage;
    EXPECT_FALSE(info.readInfoChunk(noStorage));

    // Entity declarations are refused, small ones and expanding ones alike.
    const std::string entity =
        "<?xml version=\"1.0\"?><!DOCTYPE soundinfo [<!ENTITY n \"Named\">]>"
        "<soundinfo version=\"322\"><properties><name>&n;</name></properties></soundinfo>";
    // Shows that the document is well-formed, so the refusal below is about the declaration
    // itself.
    EXPECT_TRUE(xmllintAccepts(entity));
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framedChunk(entity))));
    EXPECT_EQ(info.name, "");
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE soundinfo [<!ENTITY a0 \"lol\">";
    // Each level refers ten times to the one below. Level 1 stands for 10 copies of "lol", level 9
    // for 1000000000, about three billion characters if it were expanded.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&a" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><soundinfo version=\"322\"><properties><name>&a9;</name></properties></soundinfo>";
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framedChunk(laughs))));
    // No entity is used in the content here; the reference to an external document type is enough
    // for the refusal.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE soundinfo SYSTEM \"file:///etc/passwd\">"
        "<soundinfo version=\"322\"><properties><name>x</name></properties></soundinfo>";
    EXPECT_FALSE(info.readInfoChunk(*streamOver(framedChunk(external))));
}

// Cuts the chunk at every length from 0 to one byte short of the whole. Below 12 bytes the header
// is incomplete, and from there on the stored length is larger than what follows.
TEST_F(InfoChunk, EveryPrefixOfAChunkFailsCleanly) {
    const std::vector<uint8_t> bytes = framedChunk(DocumentHeaderXml{}.text());
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
        SoundInfo info;
        EXPECT_FALSE(info.readInfoChunk(*streamOver(prefix))) << n;
    }
}

// The value and the flag are separate answers: "12x" gives 12 from its leading digits, but the
// flag is false because something follows. Space around the digits is allowed, while blank text is
// not a number. A digit followed by bytes outside ASCII gives 0, not the digit.
TEST(SoundConverterNumberText, TextToUint) {
    struct Case {
        const char* text;
        uint32_t value;
        bool whole;
    } cases[] = {{" 12 ", 12, true},
                 {"12x", 12, false},
                 {"", 0, false},
                 {"7", 7, true},
                 {"\t42\n", 42, true},
                 {"x12", 0, false},
                 {"4294967295", 4294967295u, true},
                 {"1\xC3\xA9", 0, false},
                 {"   ", 0, false}};
    for (const Case& c : cases) {
        // Both start with something the case does not expect, so an output the function leaves
        // untouched is noticed.
        uint32_t value = 99;
        bool whole = !c.whole;
        textToUint(c.text, value, &whole);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(whole, c.whole) << '"' << c.text << '"';
    }
    uint32_t value = 5;
    // The flag is optional and can be left out.
    textToUint("8", value);
    EXPECT_EQ(value, 8u);
}

} // namespace
} // namespace OV::SND::TESTS
