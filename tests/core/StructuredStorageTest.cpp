#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdio>
#include <fstream>

#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "foundation/dUtils.h"
#include "storage/CompoundFileReader.h"
#include "storage/PellamLoggingObject.h"
#include "storage/StructuredStorage.h"

using namespace velta;

namespace {

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
    return out;
}

bool HaveOlefile() { return RunCommand("/usr/bin/python3 -c 'import olefile; print(1)' 2>/dev/null") == "1\n"; }

void WriteBytes(TStream& s, const std::string& text) { s.Write(text.data(), text.size()); }

std::string ReadAll(TStream& s) {
    std::string text(s.Remaining(), '\0');
    s.Read(text.data(), text.size());
    return text;
}

TEST(StructuredStorage, StreamsAndFoldersSurviveTheFile) {
    test::TTempFolder folder;
    const std::string file = (folder.Path() / "a.kda").string();
    {
        TStructuredStorage stg(file, smCreateReadWrite);
        WriteBytes(*stg.CreateStream("TCAnalysis"), "analysis bytes");
        TStructuredStorage* sub = stg.CreateFolder("Extra");
        ASSERT_NE(sub, nullptr);
        WriteBytes(*sub->CreateStream("Inner"), std::string(5000, 'x'));  // beyond the small-stream limit
        EXPECT_EQ(stg.CreateStream("TCAnalysis"), nullptr);
        EXPECT_LT(stg.HR(), 0);
        EXPECT_EQ(stg.CreateFolder("Extra"), nullptr);
        stg.Close();
    }
    TStructuredStorage stg(file, smOpenReadOnly);
    EXPECT_EQ(ReadAll(*stg.OpenStream("TCAnalysis")), "analysis bytes");
    TStructuredStorage* sub = stg.OpenFolder("Extra");
    EXPECT_EQ(sub, stg.OpenFolder("Extra"));
    EXPECT_EQ(ReadAll(*sub->OpenStream("Inner")), std::string(5000, 'x'));
    EXPECT_EQ(stg.OpenStream("Missing"), nullptr);
    EXPECT_THROW(stg.OpenFolder("Missing"), Exception);
    try {
        stg.CreateStream("New");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ERROR: TStructuredStorage object was opened in ReadOnly mode.");
    }

    TStructuredStorage copy(smCreateReadWrite);
    EXPECT_TRUE(stg.CopyTo(copy));
    EXPECT_EQ(copy.StreamNames(), std::vector<std::string>{"TCAnalysis"});
    EXPECT_EQ(copy.FolderNames(), std::vector<std::string>{"Extra"});
}

TEST(StructuredStorage, OpeningFailures) {
    test::TTempFolder folder;
    const std::string missing = (folder.Path() / "none.kda").string();
    try {
        TStructuredStorage stg(missing, smOpenReadOnly);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "FATAL ERROR: Unable to open file: " + missing + ".");
    }
    const auto junk = folder.Path() / "junk.kda";
    std::ofstream(junk) << std::string(1024, 'j');
    try {
        TStructuredStorage stg(junk.string(), smOpenReadOnly);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "FATAL ERROR: TStructuredStorage object could not be created. The file is not a compound file.");
    }
}

TEST(StructuredStorage, SavingReplacesTheWholeFileAndAFailedSaveKeepsTheOld) {
    test::TTempFolder folder;
    const std::string file = (folder.Path() / "a.kda").string();
    {
        TStructuredStorage stg(file, smCreateReadWrite);
        WriteBytes(*stg.CreateStream("Old"), "1");
        stg.Close();
    }
    {
        TStructuredStorage stg(file, smCreateReadWrite);
        WriteBytes(*stg.CreateStream("New"), "2");
        stg.Close();
    }
    EXPECT_EQ(TStructuredStorage(file, smOpenReadOnly).StreamNames(), std::vector<std::string>{"New"});

    // The disk fills during the save (a file-size limit stands in for it):
    // the save fails, the old file stays and no temporary file is left.
    {
        TStructuredStorage stg(file, smCreateReadWrite);
        WriteBytes(*stg.CreateStream("Newer"), std::string(20000, '3'));
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(stg.Close(), EInOutError);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    }
    TStructuredStorage stg(file, smOpenReadOnly);
    EXPECT_EQ(ReadAll(*stg.OpenStream("New")), "2");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"a.kda"});
}

// Files that earlier versions wrote through another compound-file library:
// each analysis example, and a file with folders and large streams. Every
// entry reads back, and saving the file again keeps every entry and byte.
TEST(StructuredStorage, FilesOfEarlierVersionsSaveAgainUnchanged) {
    const std::filesystem::path folder = std::filesystem::path(VELTA_SOURCE_DIR) / "tests/core/data/earlier-kda";
    test::TTempFolder out;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string again = (out.Path() / entry.path().filename()).string();
        {
            TStructuredStorage old(entry.path().string(), smOpenReadOnly);
            EXPECT_FALSE(old.StreamNames().empty());
            TStructuredStorage copy(again, smCreateReadWrite);
            ASSERT_TRUE(old.CopyTo(copy));
            copy.Close();
        }
        const auto before = ReadCompoundFile(entry.path().string());
        const auto after = ReadCompoundFile(again);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].Name, before[i].Name);
            EXPECT_EQ(after[i].Parent, before[i].Parent);
            EXPECT_EQ(after[i].IsFolder, before[i].IsFolder);
            EXPECT_EQ(after[i].Bytes, before[i].Bytes);
        }
        ++files;
    }
    EXPECT_EQ(files, 8);
}

TEST(PellamLog, StreamLayoutAndNames) {
    TPellamLog log;
    log.SetItem("a", "1");
    log.SetItem("b", "2");
    auto section = std::make_unique<TPellamLog>();
    section->SetItem("c", "3");
    log.SetSection("s", std::move(section));

    TMemoryStream expected;
    expected.WriteValue<std::int32_t>(2);
    WriteStreamText("a=1", expected);
    WriteStreamText("b=2", expected);
    expected.WriteValue<std::int32_t>(1);
    WriteStreamText("s", expected);
    expected.WriteValue<std::int32_t>(1);
    WriteStreamText("c=3", expected);
    expected.WriteValue<std::int32_t>(0);

    TMemoryStream written;
    log.SaveToStream(written);
    EXPECT_EQ(written.Bytes(), expected.Bytes());

    EXPECT_EQ(log.GetItem("A"), "1");
    log.SetItem("B", "22");
    EXPECT_EQ(log.ItemCount(), 2);
    EXPECT_EQ(log.GetItem("b"), "22");
    log.SetItem("a", "");
    EXPECT_EQ(log.ItemCount(), 1);
    EXPECT_EQ(log.GetSection("S")->GetItem("c"), "3");

    TPellamLog copy(log);
    EXPECT_EQ(copy.GetSection("s")->GetItem("C"), "3");
    EXPECT_NE(copy.GetSection("s"), log.GetSection("s"));

    written.Seek(0);
    TPellamLog read;
    read.LoadFromStream(written);
    EXPECT_EQ(read.GetItem("b"), "2");
    EXPECT_EQ(read.GetSectionName(0), "s");
}

TEST(PellamLog, DamagedCountsAreRefused) {
    TMemoryStream stream(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0});
    TPellamLog log;
    EXPECT_THROW(log.LoadFromStream(stream), EInOutError);
}

TEST(PellamLoggingObject, FilesCarryAnEmptyLogReadableByOtherReaders) {
    test::TTempFolder folder;
    const std::string base = (folder.Path() / "Study").string();
    TPellamLoggingObject object;
    object.SaveToStorage(base);
    auto log = TPellamLoggingObject::LoadLogFromStorage(base + ".kda");
    EXPECT_EQ(log->ItemCount(), 0);
    EXPECT_EQ(log->SectionCount(), 0);

    ASSERT_TRUE(HaveOlefile()) << "python3-olefile is not installed (tools/install-deps.sh installs it)";
    const std::string out = RunCommand("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                "print(o.listdir()); print(o.openstream('Log').read().hex())\" '" +
                                base + ".kda'");
    EXPECT_EQ(out, "[['Log']]\n0000000000000000\n");
}

}  // namespace
