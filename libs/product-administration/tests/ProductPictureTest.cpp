// Product pictures: icon files of the Regdesk folder (PNG files written by libpng here) shared by name,
// the first folder's file deciding, names that would leave the icons folder, clients asked for what the
// engine cannot decode, embedded pictures by content, borrowing from the powering application, and pictures
// that outlive the product database's clearing.
#include "ProductDatabaseTestSupport.h"

#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/NotificationData_PA.h"
#include "product-administration/engine/Engine_RD3.h"

#include "framework/Picture_UIA.h"
#include "gp/Base64_GP.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace OV::RD3 {
namespace {

using namespace ProductDatabaseTestSupport;
using namespace InstalledProductTestSupport;

// A w × h PNG of one colour (0xAARRGGBB), written by libpng's simplified interface.
std::vector<uint8_t> pngBytes(uint32_t w, uint32_t h, uint32_t argb) {
    // Widening w before multiplying keeps the whole size calculation in size_t, so it does not
    // wrap at 32 bits. Each pixel takes four bytes.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // The colour comes as ARGB in one number while PNG_FORMAT_RGBA wants the bytes red, green,
        // blue, alpha; each cast keeps the low eight bits. 0x80ff0000 becomes ff 00 00 80.
        rgba[i * 4 + 0] = uint8_t(argb >> 16);
        rgba[i * 4 + 1] = uint8_t(argb >> 8);
        rgba[i * 4 + 2] = uint8_t(argb);
        rgba[i * 4 + 3] = uint8_t(argb >> 24);
    }
    png_image image;
    // libpng's simplified interface expects a zeroed structure with its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    // Two passes: with no buffer the call only works out how many bytes the PNG needs, and the
    // second call writes into a buffer of that size. A row stride of 0 means tightly packed rows.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
    // The second call puts the number of bytes really written into size, so anything reserved
    // beyond that is cut off.
    out.resize(size);
    return out;
}

// Shorter than the eight-byte signature every PNG begins with, so it cannot decode.
const uint8_t kNotPng[] = {1, 2, 3};

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    // The string is built from a range, not from a C string, because PNG data contains zero bytes
    // and would otherwise end at the first one.
    writeFile(file, std::string(bytes.begin(), bytes.end()));
}

// Answers the engine's picture requests, filling the picture when it may.
class PictureClient : public PA::ClientBase {
public:
    // The path is noted before supply is looked at, so a request the client declines counts as
    // asked too. Tests rely on this to tell "asked and declined" from "never asked".
    void onNotification(uint32_t kind, PA::NotificationData* data) override {
        if (kind != PA::NotificationNeedImage) return;
        auto* request = static_cast<PA::NeedImageNotificationData*>(data);
        asked.push_back(request->path);
        if (!supply) return;
        // The size 3 × 2 and the colour are what the tests recognise a client's picture by.
        // Setting loaded is the client's answer; without it the engine reports that the client
        // could not load the image.
        request->picture->resize(3, 2, false);
        request->picture->fill(0xff123456);
        request->loaded = true;
    }
    void onOperationMessage(const PA::OperationRef&, PA::eError, PA::OperationData*) override {}

    bool supply = false;
    std::vector<std::string> asked;
};

class ProductPictureTest : public ProductDatabaseFixture {
protected:
    void SetUp() override {
        ProductDatabaseFixture::SetUp();
        // The engine is one shared instance, while the client is a member of the fixture. TearDown
        // therefore has to withdraw the pointer before the fixture goes.
        Engine::instance().addClient(&client);
    }
    void TearDown() override {
        Engine::instance().removeClient(&client);
        ProductDatabaseFixture::TearDown();
    }
    fs::path regdesk() const { return programFilesCommon() / "Orvalis" / "Regdesk"; }
    fs::path icon(const std::string& name) const { return regdesk() / "icons" / (name + ".png"); }
    // The pictures text goes into the product's XML as it is, so a test can name a file, embed
    // data or leave pictures out. Product 1 is called P1, and so on.
    ProductDB::ProductPtr withPictures(int n, const std::string& type, const std::string& pictures) {
        return product(ownInfo(productXml(n, fmt::format("P{}", n), type, pictures)), Installed);
    }

    PictureClient client;
};

TEST_F(ProductPictureTest, ProductsNamingOneFileShareItsPictureAndNumber) {
    // A half-transparent colour makes both hasAlpha and the channel order visible in the pixel
    // read back below.
    writeBytes(icon("shared"), pngBytes(4, 3, 0x80ff0000));
    auto a = withPictures(1, "app", "<Icon>shared</Icon>");
    auto b = withPictures(2, "app", "<Header>shared</Header>");
    const auto first = db->productPicture(*a, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->height, 3);
    EXPECT_EQ(*first->pixelAt(1, 1), 0x80ff0000u);
    EXPECT_TRUE(first->hasAlpha);
    const uint32_t number = a->getImageHandle(0);
    EXPECT_NE(number, 0u);
    EXPECT_EQ(db->findPicture(number), first);

    // Read once: the file's later bytes are never seen.
    writeFile(icon("shared"), "not a picture");
    // Product b asks for the first time here, and for type 1 (header) instead of 0 (icon), when
    // the file on disk is already junk. Getting the very same pointer shows that the picture is
    // kept by file name, not by product or type.
    EXPECT_EQ(db->productPicture(*b, 1), first);
    EXPECT_EQ(b->getImageHandle(1), number);
    EXPECT_EQ(db->pictureCount(), 1u);
    EXPECT_TRUE(client.asked.empty());
}

TEST_F(ProductPictureTest, TheFirstFolderWithTheFileDecides) {
    const fs::path one = folder.path() / "one";
    const fs::path two = folder.path() / "two";
    const struct {
        const char* first; // "png", "junk" or none
        const char* second;
        bool loaded;
    } cases[] = {
        {"junk", "png", false},    {nullptr, "png", true},   {"png", "junk", true},
        {nullptr, nullptr, false}, {nullptr, "junk", false},
    };
    // The old file is removed first so that nothing of the previous case is left over; removing a
    // file that is not there is no error. With no kind given, the folder stays without the file.
    const auto put = [](const fs::path& file, const char* what) {
        fs::remove(file);
        if (what == nullptr) return;
        if (std::string(what) == "png")
            writeBytes(file, pngBytes(2, 2, 0xff00ff00));
        else
            writeFile(file, "GIF89a");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "-") + "/" + (c.second ? c.second : "-"));
        put(one / "icons" / "x.png", c.first);
        put(two / "icons" / "x.png", c.second);
        // A fresh picture for each case, so a width left by an earlier success cannot satisfy the
        // check.
        UIA::Picture picture;
        const fs::path folders[] = {one, two};
        // The search moves on only when a file is absent, not when it fails to decode. With junk
        // in the first folder and a PNG in the second the result is false; with nothing in the
        // first, the second folder's PNG is loaded.
        EXPECT_EQ(loadIconFileFrom(picture, "x", folders), c.loaded);
        if (c.loaded) {
            EXPECT_EQ(picture.width, 2);
        }
    }
    // Here both Regdesk folders are one: a file there that does not decode is the answer.
    writeFile(icon("junk"), "junk");
    UIA::Picture picture;
    EXPECT_FALSE(loadIconFile(picture, "junk"));
    writeBytes(icon("good"), pngBytes(1, 1, 0xff000000));
    EXPECT_TRUE(loadIconFile(picture, "good"));
}

TEST_F(ProductPictureTest, NamesThatLeaveTheIconsFolderAreRefused) {
    // Good pictures where the names would lead.
    writeBytes(regdesk() / "outside.png", pngBytes(1, 1, 0xff000000));
    writeBytes(fs::path(folder.path()) / "abs.png", pngBytes(1, 1, 0xff000000));
    writeBytes(regdesk() / "icons" / "sub" / "inner.png", pngBytes(2, 1, 0xff000000));
    // The client would hand out a picture for any name it is asked about. No picture and an empty
    // list of requests together show that a refused name never gets as far as the clients.
    client.supply = true;
    const std::string absolute = (folder.path() / "abs").string();
    for (const std::string& name : {std::string("../outside"), absolute, std::string("sub/../../outside"),
                                    std::string("."), std::string("")}) {
        SCOPED_TRACE(name);
        auto p = withPictures(1, "app", "<Icon>" + name + "</Icon>");
        EXPECT_EQ(db->productPicture(*p, 0), nullptr);
    }
    EXPECT_TRUE(client.asked.empty());
    EXPECT_EQ(db->pictureCount(), 0u);
    // A folder below the icons folder is still inside it.
    auto inner = withPictures(2, "app", "<Icon>sub/inner</Icon>");
    const auto picture = db->productPicture(*inner, 0);
    ASSERT_NE(picture, nullptr);
    // Only the inner picture is 2 wide, the ones outside are 1 wide, so the width tells which file
    // was read.
    EXPECT_EQ(picture->width, 2);
}

TEST_F(ProductPictureTest, ClientsAreAskedForPicturesTheEngineCannotLoad) {
    auto p = withPictures(1, "app", "<Icon>missing</Icon>");
    {
        LogCapture log(logFile());
        EXPECT_EQ(db->productPicture(*p, 0), nullptr);
        EXPECT_EQ(db->productPicture(*p, 0), nullptr); // no cache entry: asked again
        const std::string text = log.text();
        // Each of the two calls goes through both steps: the file is tried, then the client is
        // asked and declines. A failure is not remembered, hence two of each line.
        EXPECT_EQ(countOf(text, "Could not load image from file missing"), 2u);
        EXPECT_EQ(countOf(text, "WARNING: Client could not load image missing"), 2u);
    }
    EXPECT_EQ(client.asked, (std::vector<std::string>{"missing", "missing"}));
    EXPECT_EQ(db->pictureCount(), 0u);

    client.supply = true;
    const auto supplied = db->productPicture(*p, 0);
    ASSERT_NE(supplied, nullptr);
    EXPECT_EQ(supplied->width, 3);
    EXPECT_EQ(*supplied->pixelAt(0, 0), 0xff123456u);
    // Kept under the name from now on.
    EXPECT_EQ(db->productPicture(*withPictures(2, "app", "<Icon>missing</Icon>"), 0), supplied);
    // Two declined requests and one answered make three. The second product naming "missing" added
    // none, since it got the kept picture.
    EXPECT_EQ(client.asked.size(), 3u);
}

TEST_F(ProductPictureTest, EmbeddedPicturesAreKeptByTheirBytes) {
    const std::string data = GP::base64Encode(pngBytes(5, 1, 0xff0000ff));
    // The same data stands as the icon of one product and the header of the other, so sharing can
    // only come from the content; there is no file name to go by.
    auto a = withPictures(1, "app", "<Icon><Data>" + data + "</Data></Icon>");
    auto b = withPictures(2, "app", "<Header><Data>" + data + "</Data></Header>");
    const auto picture = db->productPicture(*a, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 5);
    EXPECT_EQ(db->productPicture(*a, 0), picture);
    EXPECT_EQ(db->productPicture(*b, 1), picture);
    EXPECT_EQ(a->getImageHandle(0), b->getImageHandle(1));
    EXPECT_EQ(db->pictureCount(), 1u);

    // Same colour but one pixel wider, so the bytes differ and the picture gets an entry and a
    // higher number of its own.
    const std::string other = GP::base64Encode(pngBytes(6, 1, 0xff0000ff));
    auto c = withPictures(3, "app", "<Icon><Data>" + other + "</Data></Icon>");
    ASSERT_NE(db->productPicture(*c, 0), nullptr);
    EXPECT_GT(c->getImageHandle(0), a->getImageHandle(0));
    // Bytes that are no PNG picture give none, and nobody is asked.
    auto d = withPictures(
        4, "app", "<Icon><Data>" + GP::base64Encode(std::span<const uint8_t>(kNotPng)) + "</Data></Icon>");
    EXPECT_EQ(db->productPicture(*d, 0), nullptr);
    // The two entries are the shared 5 × 1 picture and the 6 × 1 one; the failed decoding left
    // none behind.
    EXPECT_EQ(db->pictureCount(), 2u);
    EXPECT_TRUE(client.asked.empty());
}

TEST_F(ProductPictureTest, ContentBorrowsThePictureOfItsPoweringApplication) {
    // The sizes say whose picture was borrowed: v5 is 5 wide, v7 is 7 wide, v0 is 1 wide, and h7
    // differs from v7 by its height of 2.
    writeBytes(icon("v5"), pngBytes(5, 1, 0xff000000));
    writeBytes(icon("v7"), pngBytes(7, 1, 0xff000000));
    writeBytes(icon("v0"), pngBytes(1, 1, 0xff000000));
    writeBytes(icon("h7"), pngBytes(7, 2, 0xff000000));
    auto library =
        product(ownInfo(productXml(30, "Lib", "content", "<PoweredBy>Halvion</PoweredBy>", "Lib Internal")),
                Installed);
    {
        LogCapture log(logFile());
        EXPECT_EQ(db->productPicture(*library, 0), nullptr);
        EXPECT_EQ(countOf(log.text(), "ERROR: Could not load icon (type 0) for Lib Internal"), 1u);
    }
    // An application is only stored as product information here, no installed product is made for
    // it; that is enough for the library to borrow from it.
    const auto application = [&](int n, int familyVersion, const std::string& pictures) {
        storedInfo(
            productXml(n, fmt::format("Halvion {}", n), "app",
                       fmt::format("<AuthAppID>7</AuthAppID><ProductFamily><Name>Halvion</Name><Version>{}"
                                   "</Version></ProductFamily>",
                                   familyVersion) +
                           pictures));
    };
    application(1, 5, "<Icon>v5</Icon>");
    application(2, 7, "<Icon>v7</Icon><Header>h7</Header>");
    application(3, 7, "<Icon>v5</Icon>"); // equal versions: the first in UPID order stays
    auto picture = db->productPicture(*library, 0);
    ASSERT_NE(picture, nullptr);
    // Version 7 beats version 5. Application 3 also has version 7 but shows the 5 wide icon, so a
    // width of 7 proves that application 2 kept its place.
    EXPECT_EQ(picture->width, 7);
    EXPECT_EQ(db->productPicture(*library, 1)->height, 2);
    // The library remembers no number of its own, so it asks again next time.
    EXPECT_EQ(library->getImageHandle(0), 0u);
    // Only icon and header are borrowed.
    EXPECT_EQ(db->productPicture(*library, 2), nullptr);

    application(9, 0, "<Icon>v0</Icon>"); // version 0 is taken at once, wherever it stands
    // The new application is seen at once because the library kept no number from the earlier
    // borrowing and searches again. Its version 0 wins over 7 although it was added last.
    picture = db->productPicture(*library, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 1);

    // Untyped content and content without a powering application never borrow; neither does a family picture.
    auto untyped = product(
        ownInfo("<Name>Untyped</Name><UPID>" + upidText(31) + "</UPID><PoweredBy>Halvion</PoweredBy>"),
        Installed);
    EXPECT_EQ(db->productPicture(*untyped, 0), nullptr);
    auto unpowered = withPictures(32, "content", "");
    EXPECT_EQ(db->productPicture(*unpowered, 0), nullptr);
    auto family =
        product(ownInfo(productXml(33, "Fam", "content",
                                   "<PoweredBy>Halvion</PoweredBy><Icon><ProductFamily><Name>Halvion</Name>"
                                   "<Version>2</Version></ProductFamily></Icon>")),
                Installed);
    // No stored Halvion has version 2, as this icon asks; the answer is the 1 wide icon of
    // application 9, whose family version is 0.
    EXPECT_EQ(db->productPicture(*family, 0)->width, 1);
}

TEST_F(ProductPictureTest, PicturesOutliveClearingAndNumbersAreNotGivenTwice) {
    writeBytes(icon("kept"), pngBytes(4, 4, 0xff00ff00));
    auto p = withPictures(1, "app", "<Icon>kept</Icon>");
    const auto picture = db->productPicture(*p, 0);
    ASSERT_NE(picture, nullptr);
    const uint32_t number = p->getImageHandle(0);
    db->clear();
    EXPECT_EQ(db->findPicture(number), nullptr);
    EXPECT_EQ(db->pictureCount(), 0u);
    // The caller's picture is still whole.
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(*picture->pixelAt(3, 3), 0xff00ff00u);
    // Read again under a new number.
    const auto again = db->productPicture(*p, 0);
    ASSERT_NE(again, nullptr);
    // The test still holds the first picture, so its address cannot be reused and a different
    // pointer really means a second picture.
    EXPECT_NE(again, picture);
    // Numbering goes on across clear, so a number kept from before cannot turn up as the number of
    // another picture.
    EXPECT_GT(p->getImageHandle(0), number);
}

} // namespace
} // namespace OV::RD3
