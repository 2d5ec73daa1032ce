// Binary file names and versions of a product's targets, over PE files our own writer makes: the version
// held to python3-pefile, the "Bin", "Contents/x64" and "DXi" places, and what answers false.
#include "InstalledProductTestSupport.h"

#include "platform/peversion/tests/PeFileWriter.h"

#include <gtest/gtest.h>

namespace OV::RD3 {
namespace {

using namespace InstalledProductTestSupport;
namespace fs = std::filesystem;

// Checks how Product names its binaries and reads their versions, using small PE files written
// below the fixture's folder. A typical test builds a Product from an XML description, writes a
// binary, sets a target's install folder and compares the version read with the four numbers
// written. The other tests cover nested bundle layouts, missing or unreadable binaries, the unit
// test folder and the read that setInstallDir does by itself.
class BinaryVersionTest : public InstalledProductFixture {
protected:
    static void writePe(const fs::path& file, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        PeFileWriter::Options options;
        options.file[0] = a;
        options.file[1] = b;
        options.file[2] = c;
        options.file[3] = d;
        PeFileWriter::write(file, PeFileWriter::build(options));
    }
    fs::path installFolder() const { return folder.path() / "Install"; }
};

// BinName supplies the stem of the expected file names; the target supplies the extension.
const char* const kPlugin =
    "<Name>Plug</Name><Type>plugin</Type><RegKey>PaPlugin</RegKey><BinName>PaPlug</BinName>";

// pefile's reading of the file version as "a.b.c.d".
std::string pefileVersion(const fs::path& file) {
    const std::string script = "import pefile,sys\n"
                               "f=pefile.PE(sys.argv[1]).VS_FIXEDFILEINFO[0]\n"
                               "print('%d.%d.%d.%d'%(f.FileVersionMS>>16,f.FileVersionMS&65535,"
                               "f.FileVersionLS>>16,f.FileVersionLS&65535))\n";
    // The script stands in double quotes for the shell, so it uses single quotes only. Error
    // output is merged in, so a failing Python shows up in the compared text.
    return RegistryTestTools::commandOutput("/usr/bin/python3 -c \"" + script + "\" '" + file.string() +
                                            "' 2>&1");
}

// One binary name serves several targets, such as PaPlug.dll for VST, VST64 and DXi. Targets
// without a binary of their own and the number 3 give an empty name.
TEST_F(BinaryVersionTest, FileNamesByTarget) {
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    const std::pair<int, const char*> cases[] = {
        {TargetStandalone, "PaPlug.exe"},
        {TargetVST, "PaPlug.dll"},
        {TargetVST64, "PaPlug.dll"},
        {TargetRTAS, "PaPlug.dpm"},
        {TargetAAX, "PaPlug.aaxplugin"},
        {TargetAAX64, "PaPlug.aaxplugin"},
        {TargetDXi, "PaPlug.dll"},
        {TargetVST3, "PaPlug.vst3"},
        {TargetAU, ""},
        {TargetAll, ""},
        {TargetAny, ""},
        {3, ""},
    };
    for (const auto& [target, name] : cases)
        EXPECT_EQ(product.getBinaryName(target), name) << target;
}

TEST_F(BinaryVersionTest, AVst3BinaryReadsAsPefileReadsIt) {
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    const fs::path file = installFolder() / "PaPlug.vst3";
    // Four different numbers, so that swapped parts would be noticed.
    writePe(file, 5, 4, 3, 2);
    product.setInstallDir(TargetVST3, installFolder(), true);
    ASSERT_TRUE(product.getBinaryVersion(TargetVST3));
    const GP::Version version = product.getInstalledVersion(TargetVST3);
    EXPECT_EQ(version.major, 5u);
    EXPECT_EQ(version.minor, 4u);
    EXPECT_EQ(version.patch, 3u);
    EXPECT_EQ(version.build, 2u);
    EXPECT_EQ(version.toText(4), "5.4.3.2");
    // The same file is read by an independent parser; the line end comes from Python's print.
    EXPECT_EQ(pefileVersion(file), version.toText(4) + "\n");
}

TEST_F(BinaryVersionTest, ABundleFolderIsReadThroughItsBinChild) {
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    // PaPlug.vst3 is a folder here and the PE file inside it is called Bin, without an extension.
    writePe(installFolder() / "PaPlug.vst3" / "Bin", 1, 2, 3, 4);
    fs::path path = installFolder() / "PaPlug.vst3";
    GP::Version version;
    // The path is passed by reference and is changed on success, as the check on it below shows.
    ASSERT_TRUE(product.getBinaryVersion(path, version));
    EXPECT_EQ(version.toText(4), "1.2.3.4");
    EXPECT_EQ(path, installFolder() / "PaPlug.vst3" / "Bin"); // handed back longer

    // The same bundle again, now found from the target's install folder instead of an explicit
    // path.
    product.setInstallDir(TargetVST3, installFolder(), true);
    ASSERT_TRUE(product.getBinaryVersion(TargetVST3));
    EXPECT_EQ(product.getInstalledVersion(TargetVST3).toText(4), "1.2.3.4");

    // A bundle folder without a binary, and nothing at all: false, the path as given.
    for (const char* name : {"Other.vst3", "Missing.vst3"}) {
        // Only the first name is created, as an empty folder; the second does not exist at all.
        if (std::string(name) == "Other.vst3") fs::create_directories(installFolder() / name);
        fs::path other = installFolder() / name;
        EXPECT_FALSE(product.getBinaryVersion(other, version)) << name;
        EXPECT_EQ(other, installFolder() / name);
        EXPECT_TRUE(version.isEmpty());
    }
}

TEST_F(BinaryVersionTest, Aax64ReadsInsideItsBundle) {
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    product.setInstallDir(TargetAAX64, installFolder(), true);
    EXPECT_FALSE(product.getBinaryVersion(TargetAAX64)); // Contents/x64 is not there
    // The inner binary has the same name as its bundle folder. The product that has just answered
    // false now succeeds, so the earlier failure is not remembered.
    writePe(installFolder() / "PaPlug.aaxplugin" / "Contents" / "x64" / "PaPlug.aaxplugin", 7, 0, 1, 0);
    ASSERT_TRUE(product.getBinaryVersion(TargetAAX64));
    EXPECT_EQ(product.getInstalledVersion(TargetAAX64).toText(4), "7.0.1.0");
    // AAX looks in Contents/Win32 instead.
    product.setInstallDir(TargetAAX, installFolder(), true);
    // The bundle holds only the x64 binary, so the AAX target finds nothing although its install
    // folder is the same.
    EXPECT_FALSE(product.getBinaryVersion(TargetAAX));
}

TEST_F(BinaryVersionTest, ADxiBinaryFallsBackToItsDxiChild) {
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    // PaPlug.dll is a folder (no version resource of its own) holding the real binary "DXi".
    writePe(installFolder() / "PaPlug.dll" / "DXi", 3, 1, 0, 9);
    // The install folder is the parent of PaPlug.dll; neither the name DXi nor the nested folder
    // is given to the product.
    product.setInstallDir(TargetDXi, installFolder(), true);
    ASSERT_TRUE(product.getBinaryVersion(TargetDXi));
    EXPECT_EQ(product.getInstalledVersion(TargetDXi).toText(4), "3.1.0.9");
    // Reading moved the target's install directory from the folder that was set to the full path
    // of the binary found.
    EXPECT_EQ(product.getInstallDir(TargetDXi), installFolder() / "PaPlug.dll" / "DXi");
}

TEST_F(BinaryVersionTest, WhatAnswersFalseLeavesAnEmptyVersion) {
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    // The cases go from no installation through an empty and a missing folder to files that exist
    // but cannot be read.
    EXPECT_FALSE(product.getBinaryVersion(TargetVST)); // not installed
    product.setInstallDir(TargetVST, "", true);
    EXPECT_FALSE(product.getBinaryVersion(TargetVST)); // no folder
    product.setInstallDir(TargetVST, installFolder() / "nowhere", true);
    EXPECT_FALSE(product.getBinaryVersion(TargetVST)); // folder missing

    product.setInstallDir(TargetVST, installFolder(), true);
    const std::vector<uint8_t> image = PeFileWriter::build();
    // The image is cut ten bytes into its fixed version block, so the file begins like a valid PE
    // file but its version data is incomplete.
    PeFileWriter::write(installFolder() / "PaPlug.dll",
                        std::vector<uint8_t>(image.begin(), image.begin() + PeFileWriter::kFixedInfo + 10));
    // A version is set beforehand so that the empty one afterwards proves that the failed read
    // reset it.
    product.setTargetVersion(TargetVST, GP::Version(9, 9, 9, 9));
    EXPECT_FALSE(product.getBinaryVersion(TargetVST)); // truncated
    EXPECT_TRUE(product.getInstalledVersion(TargetVST).isEmpty());

    // A Linux binary has no version resource.
    fs::copy_file("/proc/self/exe", installFolder() / "PaPlug.dll", fs::copy_options::overwrite_existing);
    // The copy of the running test program has replaced the truncated file under the same name, so
    // this is a complete executable of another format.
    EXPECT_FALSE(product.getBinaryVersion(TargetVST));
    EXPECT_TRUE(product.getInstalledVersion(TargetVST).isEmpty());
}

TEST_F(BinaryVersionTest, UnitTestInstallFolderReadsEveryPluginTarget) {
    // Switched on before the product is created and before its unit test folder is set.
    setUnitTestsEnabled(true);
    auto info = makeInfo(kPlugin);
    Product product(info.get());
    // The two files differ in their second number, so each result below tells which of them was
    // read.
    writePe(installFolder() / "PaPlug.dll", 1, 2, 0, 0);
    writePe(installFolder() / "PaPlug.vst3", 1, 3, 0, 0);
    product.setUnitTestInstallDir(installFolder().string());
    EXPECT_EQ(product.getInstalledVersion(TargetVST).toText(3), "1.2.0");
    // VST and VST64 share PaPlug.dll and therefore report the same version.
    EXPECT_EQ(product.getInstalledVersion(TargetVST64).toText(3), "1.2.0");
    // With 1.2.0 and 1.3.0 present, TargetAny is expected to report the higher one.
    EXPECT_EQ(product.getInstalledVersion(TargetAny).toText(3), "1.3.0");
    // AAX64 gets the folder although no .aaxplugin file exists in it, while RTAS stays without
    // one.
    EXPECT_EQ(product.getInstallDir(TargetAAX64), installFolder());
    EXPECT_TRUE(product.getInstallDir(TargetRTAS).empty());
}

TEST_F(BinaryVersionTest, SetInstallDirReadsTheNewBinary) {
    // Puts a value under the product's registry key before the product is built from its
    // description.
    putText(RegistryHive::Machine, makerKey("PaApp"), "Existing", "x");
    auto info = makeInfo("<Name>App</Name><Type>app</Type><RegKey>PaApp</RegKey><BinName>PaApp</BinName>");
    Product product(info.get());
    writePe(installFolder() / "PaApp.exe", 2, 0, 0, 7);
    // No call to getBinaryVersion follows: with false as the last argument, setInstallDir itself
    // must have read PaApp.exe for the version checked next.
    EXPECT_EQ(product.setInstallDir(TargetStandalone, installFolder(), false), 0);
    EXPECT_EQ(product.getInstalledVersion(TargetStandalone).toText(4), "2.0.0.7");
}

} // namespace
} // namespace OV::RD3
