// Product handles: the null check they make themselves and what they hand to the communicator.
#include "product-administration/client/ProductHandle_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace OV::PA;

namespace {

const UPID productUPID = OV::RD3::toUPID("569049f8-b2dc-477f-973a-8c8c7a95a43e");
// Only its address is used: it marks the out handle that a query must not overwrite.
StaticCommunicator markerCommunicator;

// Every query the handle can ask, each leaving marked out values so that "untouched" can be seen.
struct Outs {
    std::string name = "unchanged";
    SNPID snpid{0x123u};
    bool flag = true;
    std::filesystem::path folder = "/unchanged";
    std::string value = "unchanged";
    ProductHandle parent{&markerCommunicator, productUPID};

    bool untouched() const {
        const Outs fresh;
        return name == fresh.name && snpid == fresh.snpid && flag == fresh.flag && folder == fresh.folder &&
               value == fresh.value && parent == fresh.parent;
    }
};

std::vector<std::pair<const char*, std::function<eError(const ProductHandle&, Outs&)>>> everyQuery() {
    return {
        {"getProductName", [](const ProductHandle& h, Outs& o) { return h.getProductName(o.name); }},
        {"getSNPID", [](const ProductHandle& h, Outs& o) { return h.getSNPID(o.snpid); }},
        {"hasNativeContent",
         [](const ProductHandle& h, Outs& o) {
             return h.hasNativeContent(11, OV::GP::Version(1, 2, 3, 0), o.flag);
         }},
        {"getInstallDir", [](const ProductHandle& h, Outs& o) { return h.getInstallDir(1, o.folder); }},
        {"getContentDir", [](const ProductHandle& h, Outs& o) { return h.getContentDir(o.folder); }},
        {"getProductSpecificStringValue",
         [](const ProductHandle& h, Outs& o) { return h.getProductSpecificStringValue("key", o.value); }},
        {"getNotInstalledBundleParentSNPID",
         [](const ProductHandle& h, Outs& o) { return h.getNotInstalledBundleParentSNPID(o.snpid); }},
        {"getBundleParent", [](const ProductHandle& h, Outs& o) { return h.getBundleParent(o.parent); }},
    };
}

// A communicator whose queries record what they were asked and answer a chosen code.
class RecordingCommunicator : public StaticCommunicator {
public:
    eError answer = ErrorProductNotFound;
    std::vector<std::string> calls;
    std::vector<UPID> upids;

    eError productGetProductName(const UPID& upid, std::string&) override { return note("name", upid); }
    eError productGetSNPID(const UPID& upid, SNPID&) override { return note("snpid", upid); }
    eError productHasNativeContent(const UPID& upid, uint32_t application, const OV::GP::Version& version,
                                   bool&) override {
        return note("content " + std::to_string(application) + " " + std::to_string(version.major) + "." +
                        std::to_string(version.minor) + "." + std::to_string(version.patch),
                    upid);
    }
    eError productGetInstallDir(const UPID& upid, uint32_t target, std::filesystem::path&) override {
        return note("install " + std::to_string(target), upid);
    }
    eError productGetContentDir(const UPID& upid, std::filesystem::path&) override {
        return note("contentdir", upid);
    }
    eError productGetProductSpecificStringValue(const UPID& upid, const std::string& key,
                                                std::string&) override {
        return note("value " + key, upid);
    }
    eError productGetNotInstalledBundleParentSNPID(const UPID& upid, SNPID&) override {
        return note("notinstalledparent", upid);
    }
    eError productGetBundleParentID(const UPID& upid, SNPID& parent) override {
        if (answer == ErrorNone) parent = SNPID(0x710u);
        return note("parent", upid);
    }

private:
    eError note(std::string call, const UPID& upid) {
        calls.push_back(std::move(call));
        upids.push_back(upid);
        return answer;
    }
};

} // namespace

TEST(ProductHandle, ValidNeedsCommunicatorAndIdentifier) {
    StaticCommunicator communicator;
    EXPECT_FALSE(ProductHandle().isValid());
    EXPECT_FALSE(ProductHandle(nullptr, productUPID).isValid());
    EXPECT_FALSE(ProductHandle(&communicator, UPID{}).isValid());
    EXPECT_TRUE(ProductHandle(&communicator, productUPID).isValid());
}

TEST(ProductHandle, WithoutCommunicatorEveryQueryAnswers14AndWritesNothing) {
    for (const ProductHandle& handle : {ProductHandle(), ProductHandle(nullptr, productUPID)})
        for (const auto& [name, query] : everyQuery()) {
            Outs outs;
            EXPECT_EQ(query(handle, outs), ErrorNoCommunicator) << name;
            EXPECT_TRUE(outs.untouched()) << name;
        }
}

TEST(ProductHandle, FreshCommunicatorAnswers4EvenForTheNilIdentifier) {
    StaticCommunicator communicator;
    EXPECT_FALSE(communicator.isConnected());
    EXPECT_FALSE(communicator.isEngineInitialized());
    for (const UPID& upid : {productUPID, UPID{}})
        for (const auto& [name, query] : everyQuery()) {
            Outs outs;
            EXPECT_EQ(query(ProductHandle(&communicator, upid), outs), ErrorCommunicatorNotInitialized)
                << name;
            EXPECT_TRUE(outs.untouched()) << name;
        }
}

TEST(ProductHandle, QueriesPassTheirIdentifierAndArgumentsAndAnswerUnchanged) {
    RecordingCommunicator communicator;
    const ProductHandle handle(&communicator, productUPID);
    for (eError answer : {ErrorProductNotFound, ErrorBusy, ErrorNotApplicable}) {
        communicator.answer = answer;
        for (const auto& [name, query] : everyQuery()) {
            Outs outs;
            EXPECT_EQ(query(handle, outs), answer) << name;
        }
    }
    const std::vector<std::string> expected = {"name",       "snpid",     "content 11 1.2.3",   "install 1",
                                               "contentdir", "value key", "notinstalledparent", "parent"};
    ASSERT_EQ(communicator.calls.size(), 3 * expected.size());
    EXPECT_EQ(
        std::vector<std::string>(communicator.calls.begin(), communicator.calls.begin() + expected.size()),
        expected);
    for (const UPID& upid : communicator.upids)
        EXPECT_EQ(upid, productUPID);

    // A handle whose identifier is nil still asks.
    communicator.calls.clear();
    std::string name;
    EXPECT_EQ(ProductHandle(&communicator, UPID{}).getProductName(name), ErrorNotApplicable);
    EXPECT_EQ(communicator.calls, std::vector<std::string>{"name"});
}

TEST(ProductHandle, BundleParentFailureLeavesTheOutHandleAlone) {
    RecordingCommunicator communicator;
    const ProductHandle handle(&communicator, productUPID);
    communicator.answer = ErrorNotApplicable; // the product belongs to no bundle
    Outs outs;
    EXPECT_EQ(handle.getBundleParent(outs.parent), ErrorNotApplicable);
    EXPECT_TRUE(outs.untouched());

    // With a parent number found, the lookup of the parent goes to product administration's facade, which
    // is not initialised here.
    communicator.answer = ErrorNone;
    EXPECT_EQ(handle.getBundleParent(outs.parent), ErrorNotInitialized);
    EXPECT_TRUE(outs.untouched());
}
