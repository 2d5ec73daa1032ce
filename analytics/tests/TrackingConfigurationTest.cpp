// Tests of the tracking configuration: the file's syntax, the stored copy and its version rule, the
// configuration in effect, and the download from the recording server.
#include "analytics/ClientSettings_URET.h"
#include "analytics/Client_URET.h"
#include "analytics/HttpRequest_URET.h"
#include "analytics/TrackingConfiguration_URET.h"

#include "RecordingServer.h"
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>

namespace {

using namespace ov::uret;
using namespace AnalyticsTest;
using OV::PLATFORM::RegistryHive;
using RegistryTestTools::TestHives;

class TrackingConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { clientSettings().productKey = "Halvion"; }
    void TearDown() override {
        clientSettings().productKey = "Shared";
        projectTokenOverride.reset();
        unsetenv("OV_URET_CONFIG_URL");
    }

    // The stored text as the sqlite3 tool reads it from the user hive's file; "(none)" when absent.
    std::string storedText(const std::string& productKey = "Halvion") const {
        if (!TestHives::has(RegistryHive::User, "Software\\Orvalis\\" + productKey, "uret-configuration"))
            return "(none)";
        const std::string hex = RegistryTestTools::sqliteTool(
            hives.userFile(), "SELECT hex(v.data) FROM vals v JOIN keys k ON v.key = k.id WHERE k.name = '" +
                                  productKey + "' AND v.name = 'uret-configuration'");
        std::string out;
        // UTF-16LE with a terminating NUL; the stored texts here are ASCII.
        for (size_t i = 0; i + 4 <= hex.size() - 1; i += 4) {
            const int unit = std::stoi(hex.substr(i + 2, 2) + hex.substr(i, 2), nullptr, 16);
            if (unit == 0) break;
            out.push_back(static_cast<char>(unit));
        }
        return out;
    }

    static void putStoredText(const std::string& text) {
        TestHives::put(RegistryHive::User, "Software\\Orvalis\\Halvion", "uret-configuration",
                       OV::PLATFORM::REG_SZ,
                       RegistryTestTools::utf16z(std::u16string(text.begin(), text.end())));
    }

    // Downloads from a server answering `answer` and returns the flag given to done.
    static bool download(const Answer& answer) {
        RecordingServer server({answer});
        setenv("OV_URET_CONFIG_URL", (server.url() + "/").c_str(), 1);
        auto promise = std::make_shared<std::promise<bool>>();
        downloadConfiguration([promise](bool ok) { promise->set_value(ok); });
        auto future = promise->get_future();
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "done was not called";
            return false;
        }
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1u);
        if (!requests.empty()) {
            EXPECT_EQ(requests[0].method, "GET");
            EXPECT_EQ(requests[0].path, "/tracking.cfg");
        }
        return future.get();
    }

    TestHives hives;
};

TEST_F(TrackingConfigurationTest, FileSyntax) {
    const TrackingConfiguration before{"keep", "token", 42};
    const struct {
        const char* file;
        bool accepted;
        const char* url;
        uint32_t version;
    } cases[] = {
        {"TrackingServiceURL=U\nVersion=5\n", true, "U", 5},
        {"", true, "keep", 42},
        {"Version=3", true, "keep", 3},
        {"  TrackingServiceURL = http://h/t?a=b  # comment\n", true, "http://h/t?a=b", 42},
        {"\n# a comment line\n\t\r\n\tVersion\t=\t7\r\n\n", true, "keep", 7},
        {"TrackingServiceURL=a=b", true, "a=b", 42},
        {"TrackingServiceURL=http://x y", true, "http://x y", 42},
        {"Version=4294967295", true, "keep", 4294967295u},
        {"Version=5\n[later]\n", true, "keep", 5},
        {"TrackingServiceURL=U\nVersion=5\nExtra=1", false, "", 0},
        {"Version=5\nVersion=6", false, "", 0},
        {"TrackingServiceURL=U\nno equals sign here", false, "", 0},
        {"Version=five", false, "", 0},
        {"Version=5x", false, "", 0},
        {"Version=", false, "", 0},
        {"Version=4294967296", false, "", 0},
        {"Version=-1", false, "", 0},
        {"version=5", false, "", 0},
        {"[tracking]\nVersion=5", false, "", 0},
        {"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>Bad gateway</body></html>\n",
         false, "", 0},
    };
    for (const auto& c : cases) {
        TrackingConfiguration configuration = before;
        std::istringstream input(c.file);
        EXPECT_EQ(parseTrackingConfiguration(input, configuration), c.accepted) << c.file;
        EXPECT_EQ(configuration.projectToken, "token");
        if (c.accepted) {
            EXPECT_EQ(configuration.serviceUrl, c.url) << c.file;
            EXPECT_EQ(configuration.version, c.version) << c.file;
        } else {
            EXPECT_EQ(configuration.serviceUrl, "keep") << c.file;
            EXPECT_EQ(configuration.version, 42u) << c.file;
        }
    }
}

TEST_F(TrackingConfigurationTest, StoredTextIsTheVersionABlankAndTheUrl) {
    EXPECT_EQ(formatStoredConfiguration({"U", "", 7}), "7 U");
    EXPECT_EQ(formatStoredConfiguration({"", "", 3}), "3 ");
    EXPECT_EQ(formatStoredConfiguration({"http://a", "", 4294967295u}), "4294967295 http://a");

    const struct {
        const char* stored;
        const char* url;
        uint32_t version;
    } cases[] = {
        {"5 U", "U", 5},   {"3 ", "nothing", 3},  {"  12   http://x/y  ", "http://x/y", 12},
        {"7 a b", "a", 7}, {"abc", "nothing", 0}, {"", "nothing", 0},
    };
    for (const auto& c : cases) {
        putStoredText(c.stored);
        TrackingConfiguration configuration = defaultTrackingConfiguration();
        configuration.projectToken = "other";
        EXPECT_TRUE(loadStoredConfiguration(configuration)) << c.stored;
        EXPECT_EQ(configuration.serviceUrl, c.url) << c.stored;
        EXPECT_EQ(configuration.version, c.version) << c.stored;
        EXPECT_EQ(configuration.projectToken, releaseProjectToken);
    }
}

TEST_F(TrackingConfigurationTest, DefaultsStayInEffectUntilSomethingIsStored) {
    const TrackingConfiguration& defaults = defaultTrackingConfiguration();
    EXPECT_EQ(defaults.serviceUrl, "nothing");
    EXPECT_EQ(defaults.projectToken, releaseProjectToken);
    EXPECT_EQ(defaults.version, 0u);
    TrackingConfiguration loaded;
    EXPECT_FALSE(loadStoredConfiguration(loaded));
    const TrackingConfiguration current = currentConfiguration();
    EXPECT_EQ(current.serviceUrl, "nothing");
    EXPECT_EQ(current.version, 0u);
    EXPECT_EQ(current.projectToken, releaseProjectToken);
}

TEST_F(TrackingConfigurationTest, ProjectTokensAreDistinctLowerCaseHex) {
    for (const std::string& token : {releaseProjectToken, testProjectToken}) {
        EXPECT_EQ(token.size(), 32u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    }
    EXPECT_NE(releaseProjectToken, testProjectToken);
}

TEST_F(TrackingConfigurationTest, TheHighestVersionStaysStored) {
    storeConfiguration({"A", "", 9});
    EXPECT_EQ(storedText(), "9 A");
    storeConfiguration({"B", "", 5});
    EXPECT_EQ(storedText(), "9 A");
    EXPECT_EQ(currentConfiguration().serviceUrl, "A");
    storeConfiguration({"B", "", 9});
    EXPECT_EQ(storedText(), "9 B");
    storeConfiguration({"C", "", 4294967295u});
    EXPECT_EQ(storedText(), "4294967295 C");
    storeConfiguration({"D", "", 0});
    EXPECT_EQ(storedText(), "4294967295 C");

    // A URL with a blank is stored whole but read back only up to the blank.
    storeConfiguration({"http://x y", "", 4294967295u});
    EXPECT_EQ(storedText(), "4294967295 http://x y");
    EXPECT_EQ(currentConfiguration().serviceUrl, "http://x");
    storeConfiguration({"C", "", 4294967295u});

    // Outside a client session the configuration lives in the shared key.
    clientSettings().productKey = "Shared";
    storeConfiguration({"S", "", 1});
    EXPECT_EQ(storedText("Shared"), "1 S");
    EXPECT_EQ(storedText("Halvion"), "4294967295 C");
}

TEST_F(TrackingConfigurationTest, BetaAndTestModesTakeTheTestToken) {
    storeConfiguration({"U", "", 2});
    EXPECT_EQ(currentConfiguration().projectToken, releaseProjectToken);
    // What the client's start does in start-up modes 1 and 2.
    projectTokenOverride = testProjectToken;
    const TrackingConfiguration current = currentConfiguration();
    EXPECT_EQ(current.projectToken, testProjectToken);
    EXPECT_EQ(current.serviceUrl, "U");
    EXPECT_EQ(current.version, 2u);
}

TEST_F(TrackingConfigurationTest, ConfigurationUrlNamesTheFileOnTheServer) {
    EXPECT_EQ(configurationUrl().rfind("/tracking.cfg"), configurationUrl().size() - 13);
    EXPECT_EQ(configurationUrl().find("//tracking.cfg"), std::string::npos);
    setenv("OV_URET_CONFIG_URL", "http://127.0.0.1:9///", 1);
    EXPECT_EQ(configurationUrl(), "http://127.0.0.1:9/tracking.cfg");
}

TEST_F(TrackingConfigurationTest, TheBuiltInServerIsHttpsAndItsCertificateIsChecked) {
    EXPECT_EQ(configurationUrl().rfind("https://", 0), 0u) << configurationUrl();
    EXPECT_TRUE(Client::requestConfiguration().validate_certificates());

    RecordingServer server({Answer().body("TrackingServiceURL=U\nVersion=5\n")}, true);
    setenv("OV_URET_CONFIG_URL", server.url().c_str(), 1);
    const auto downloaded = [] {
        auto promise = std::make_shared<std::promise<bool>>();
        downloadConfiguration([promise](bool ok) { promise->set_value(ok); });
        auto future = promise->get_future();
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "done was not called";
            return false;
        }
        return future.get();
    };
    // A server whose certificate the system does not trust is never asked.
    EXPECT_FALSE(downloaded());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(storedText(), "(none)");
    // Trusted through OpenSSL's certificate file, its configuration is taken.
    setenv("SSL_CERT_FILE", server.certificate().c_str(), 1);
    EXPECT_TRUE(downloaded());
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(storedText(), "5 U");
}

TEST_F(TrackingConfigurationTest, ConfigurationDownloadStoresAnAcceptedFile) {
    EXPECT_TRUE(download(Answer().body("TrackingServiceURL=U\nVersion=5\n")));
    EXPECT_EQ(storedText(), "5 U");
    EXPECT_EQ(currentConfiguration().serviceUrl, "U");
    EXPECT_EQ(currentConfiguration().projectToken, releaseProjectToken);
}

TEST_F(TrackingConfigurationTest, ConfigurationDownloadFollowsTheVersionRule) {
    putStoredText("9 A");
    EXPECT_TRUE(download(Answer().body("TrackingServiceURL=B\nVersion=5\n")));
    EXPECT_EQ(storedText(), "9 A");
    EXPECT_TRUE(download(Answer().body("Version=9\nTrackingServiceURL=B\n")));
    EXPECT_EQ(storedText(), "9 B");
}

TEST_F(TrackingConfigurationTest, ConfigurationDownloadOfAVersionAlone) {
    EXPECT_TRUE(download(Answer().body("# tracking\nVersion=3\n")));
    EXPECT_EQ(storedText(), "3 ");
    EXPECT_EQ(currentConfiguration().serviceUrl, "nothing");
    EXPECT_EQ(currentConfiguration().version, 3u);
}

TEST_F(TrackingConfigurationTest, ConfigurationDownloadFailuresStoreNothing) {
    const Answer answers[] = {
        Answer().body("TrackingServiceURL=U\nVersion=5\nExtra=1\n"),
        Answer().body("Version=5\nVersion=6\n"),
        Answer().body("<html><body>Welcome to our portal</body></html>\n"),
        Answer().status(404).body("Version=5\n"),
        Answer().status(500),
        Answer().size(static_cast<long>(ov::uret::kConfigurationAnswerLimit) + 1),
    };
    for (const Answer& answer : answers) {
        EXPECT_FALSE(download(answer)) << answer.body_;
        EXPECT_EQ(storedText(), "(none)") << answer.body_;
    }
    putStoredText("0 old");
    EXPECT_FALSE(download(Answer().body("Version=banana")));
    EXPECT_EQ(storedText(), "0 old");
}

TEST_F(TrackingConfigurationTest, ConfigurationDownloadWithoutAServerFails) {
    std::string url;
    {
        RecordingServer server({Answer()});
        url = server.url();
    }
    setenv("OV_URET_CONFIG_URL", url.c_str(), 1);
    std::promise<bool> promise;
    downloadConfiguration([&promise](bool ok) { promise.set_value(ok); });
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(future.get());
    EXPECT_EQ(storedText(), "(none)");
}

} // namespace
