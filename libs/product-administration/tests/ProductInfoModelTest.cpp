// The product-information model: queries, flavour links under copying, opaque values, clearing.
#include "product-administration/productinfo/ProductInfo_RD3.h"

#include <gtest/gtest.h>

using OV::GP::Version;
using OV::PA::SNPID;
using OV::RD3::AuthSystem;
using OV::RD3::PlatformCondition;
using OV::RD3::ProductFlavour;
using OV::RD3::ProductInfo;

namespace {

// The product lists 0x100 and 0x101. Flavour 0 has value 10 and the numbers 0x101 and 0x102;
// flavour 1 has value 11 and 0x101 and 0x103. So 0x101 is shared by all three, 0x100 belongs to
// the product alone, and 0x102 and 0x103 to one flavour each.
ProductInfo twoFlavours() {
    ProductInfo info;
    info.name = "Product";
    info.snpids = {SNPID(0x100), SNPID(0x101)};
    for (int i = 0; i < 2; ++i) {
        // The flavour points at the local object. When the result is copied or moved out, that
        // pointer has to be set to the new owner, or it would dangle.
        ProductFlavour flavour(&info);
        flavour.name = "Flavour " + std::to_string(i);
        flavour.value = 10 + i;
        flavour.snpids = {SNPID(0x101), SNPID(0x102 + i)};
        info.flavours.push_back(flavour);
    }
    return info;
}

} // namespace

TEST(ProductInfoModel, ProductNumberQueries) {
    ProductInfo info;
    EXPECT_EQ(info.getSNPID().getValue(), 0u);
    EXPECT_EQ(info.getSNPIDText(), "");
    info.snpids = {SNPID(0x1F3), SNPID(0x0A1)};
    // The numbers are kept in ascending order whatever the order of insertion, and written as
    // three lower-case hex digits each: 0x0A1 gives "0a1", 0x1F3 gives "1f3". The single number
    // asked for on the next line is the lowest one.
    EXPECT_EQ(info.getSNPIDText(), "0a11f3");
    EXPECT_EQ(info.getSNPID(), SNPID(0x0A1));
}

TEST(ProductInfoModel, FlavourValuesAndLookupPreferTheFirstFlavour) {
    const ProductInfo info = twoFlavours();
    EXPECT_EQ(info.getFlavourValue(SNPID()), 0);
    EXPECT_EQ(info.getFlavourValue(SNPID(0x101)), 10); // listed by both flavours and the product
    EXPECT_EQ(info.getFlavourValue(SNPID(0x103)), 11);
    // The product owns 0x100 and nobody owns 0x200, yet both give 0. A caller who must tell the
    // two apart needs findFlavourOrSelf.
    EXPECT_EQ(info.getFlavourValue(SNPID(0x100)), 0);
    EXPECT_EQ(info.getFlavourValue(SNPID(0x200)), 0);
    EXPECT_EQ(info.findFlavourOrSelf(SNPID(0x101)), &info.flavours[0]);
    EXPECT_TRUE(info.hasSNPID(SNPID(0x101)));
    EXPECT_EQ(info.findFlavourOrSelf(SNPID(0x100)), &info);
    // Asked on a flavour, the number plays no part: the flavour answers with its own value even
    // for a number it does not list.
    EXPECT_EQ(info.flavours[1].getFlavourValue(SNPID(0x999)), 11);
}

TEST(ProductInfoModel, CopiedFlavoursPointAtTheirNewOwner) {
    const ProductInfo source = twoFlavours();
    ProductInfo assigned;
    // Declaring first and assigning afterwards runs the assignment operator; an initialiser would
    // run the copy constructor, which has its own check below.
    assigned = source;
    ASSERT_EQ(assigned.flavours.size(), 2u);
    for (const ProductFlavour& flavour : assigned.flavours)
        EXPECT_EQ(flavour.product, &assigned);
    // The source here is itself a copy, so a flavour that kept its old pointer would point at
    // assigned and fail the comparison.
    const ProductInfo copied(assigned);
    for (const ProductFlavour& flavour : copied.flavours)
        EXPECT_EQ(flavour.product, &copied);
    EXPECT_EQ(copied.flavours[1].name, "Flavour 1");
}

TEST(ProductInfoModel, QbxPoweredByAndType) {
    ProductInfo info;
    info.qbxEnabled.emplace();
    info.qbxEnabled->enabled = false;
    // The flag is false for 2.0 to 3.0. Version 2.5 lies inside and is off; version 1.0 lies
    // outside, where the false flag does not apply, and is on.
    info.qbxEnabled->range = {Version(2, 0, 0, 0), Version(3, 0, 0, 0)};
    EXPECT_FALSE(info.isQBXEnabled(Version(2, 5, 0, 0)));
    EXPECT_TRUE(info.isQBXEnabled(Version(1, 0, 0, 0)));

    info.poweredBy = 7;
    // Types 0 and 4 report the stored 7, the other three report 0 although the field still holds
    // 7. The value 32 comes last on purpose, because isBundle is asked after the loop.
    for (uint32_t type : {0u, 4u, 1u, 8u, 32u}) {
        info.type = type;
        EXPECT_EQ(info.getPoweredBy(), type == 0 || type == 4 ? 7u : 0u) << type;
    }
    EXPECT_TRUE(info.isBundle());
}

TEST(ProductInfoModel, FlavourOpaqueValuesFallBackToTheProduct) {
    ProductInfo info;
    info.authSystem.values.emplace_back(PlatformCondition(), AuthSystem(3));
    info.flavours.emplace_back(&info);
    const ProductFlavour& bare = info.flavours.back();
    EXPECT_EQ(bare.opaqueValueFor(Version()), AuthSystem(3));
    // The addresses are compared, not the values: a flavour without values of its own hands out
    // the product's property itself and no copy.
    EXPECT_EQ(&bare.opaqueProperty(), &info.authSystem);

    // This flavour is never added to info.flavours; its pointer to the product is enough for the
    // fallback.
    ProductFlavour own(&info);
    PlatformCondition later;
    later.setMinVersion("5.0");
    own.authSystem.values.emplace_back(later, AuthSystem(9));
    EXPECT_EQ(&own.opaqueProperty(), &own.authSystem);
    EXPECT_EQ(own.opaqueValueFor(Version(6, 0, 0, 0)), AuthSystem(9));
    // Nothing of its own matches below 5.0: the product answers.
    EXPECT_EQ(own.opaqueValueFor(Version(1, 0, 0, 0)), AuthSystem(3));
    // With neither a flavour nor a value to ask, the answer is AuthSystem(-1), which differs from
    // any value set in this test.
    EXPECT_EQ(ProductInfo().opaqueValueFor(Version()), AuthSystem(-1));
}

TEST(ProductInfoModel, SetUpidProductValueAndClear) {
    ProductInfo info = twoFlavours();
    info.setUPID("{00112233-4455-6677-8899-aabbccddeeff}", 4);
    EXPECT_EQ(OV::RD3::toString(info.getUPID()), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(info.upidTag, 4u);
    // A text that is no UUID makes the UPID nil but leaves the tag at 4; the 9 passed along with
    // it is dropped.
    info.setUPID("0011", 9);
    EXPECT_TRUE(info.getUPID().is_nil());
    EXPECT_EQ(info.upidTag, 4u);

    info.setProductValue(42);
    EXPECT_EQ(info.getValue(), 42);

    int reports = 0;
    // From here on every report is counted, those made during clear() included.
    info.notification = [&reports](int, const std::string&) { ++reports; };
    info.type = 4;
    info.qbxEnabled.emplace();
    info.regKey.setValue("Key");
    info.pluginIds[false] = 3;
    info.relevance[{}].push_back({5, {}, false});
    info.clear();
    EXPECT_TRUE(info.flavours.empty());
    EXPECT_TRUE(info.getSNPIDs().empty());
    EXPECT_EQ(info.getName(), "");
    EXPECT_EQ(info.getValue(), 0);
    EXPECT_EQ(info.getProductType(), 0u);
    EXPECT_FALSE(info.qbxEnabled.has_value());
    EXPECT_FALSE(info.regKey.isPresent());
    EXPECT_EQ(info.getRegKey(), "");
    // Clearing removes the values of these properties but must keep their element names, which
    // belong to the property and not to the product that was read.
    EXPECT_EQ(info.regKey.name, "RegKey");
    EXPECT_EQ(info.visibility.name, "Visibility");
    EXPECT_EQ(info.binName.name, "BinName");
    EXPECT_TRUE(info.pluginIds.empty());
    EXPECT_TRUE(info.relevance.empty());
    info.notify(2, "still set");
    // Exactly one report shows two things: the hook survived clear(), and clear() itself reported
    // nothing.
    EXPECT_EQ(reports, 1);
}
