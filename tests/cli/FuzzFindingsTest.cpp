// Inputs the fuzzers found interesting, kept so that they stay harmless: each
// either reads or is refused with a velta::Exception naming why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AnalysisSamples.h"
#include "AnalysisSpec.h"
#include "FixtureDatabase.h"
#include "RefDataImport.h"
#include "TempFolder.h"
#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/RecordingInterface.h"

namespace fs = std::filesystem;
using namespace velta;

namespace {

std::vector<fs::path> Findings(const char* folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VELTA_SOURCE_DIR) / "tests/cli/data" / folder))
        files.push_back(entry.path());
    return files;
}

std::string Text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FuzzFindings, CsvFilesParseWithEveryByteOfTheirFieldsOrAreRefused) {
    const auto files = Findings("fuzz-csv");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string text = Text(file);
        try {
            std::size_t bytes = 0, line = 0;
            for (const auto& record : cli::ParseCsv(text)) {
                EXPECT_GE(record.Line, line);
                line = record.Line;
                for (const auto& field : record.Fields) bytes += field.size();
            }
            EXPECT_LE(bytes, text.size());
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

TEST(FuzzFindings, DescriptionsBuildOrAreRefused) {
    TRecordingInterface ui;
    TUiScope scope(ui);
    test::TFixtureDatabase db(test::kAnalysisFixtureRows);
    test::TTempFolder out;
    const auto files = Findings("fuzz-json");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        try {
            const auto analysis = cli::BuildAnalysis(cli::ReadJsonFile(file), out.Path());
            EXPECT_FALSE(analysis->Name().empty());
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

}  // namespace
