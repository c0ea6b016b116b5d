// A fault swept over every database statement a job makes: each one either
// fails the job with a message or leaves its results exactly as they are
// without it. A fault reported to the port and then forgotten (a figure read
// as 0 after the last check) is what this catches.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "AnalysisJob.h"
#include "CliInterface.h"
#include "Commands.h"
#include "RefDataImport.h"
#include "TempFolder.h"
#include "foundation/DataModule.h"
#include "foundation/StatementFaults.h"

namespace fs = std::filesystem;
using namespace velta;
using namespace velta::cli;

namespace {

const fs::path kExamples = fs::path(VELTA_SOURCE_DIR) / "examples";

class FaultSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        FContext.Database = FFolder.Path() / "Velta.db";
        FContext.UserData = FFolder.Path() / "UserData.db";
        fs::copy_file(fs::path(VELTA_RUNTIME_DIR) / "Database" / "Velta.db", FContext.Database);
    }

    // One job on this thread, as `run` does it, messages kept from the terminal.
    TJobResult Run(const fs::path& input, bool workbook) {
        TDataMod database(FContext.Database, FContext.UserData);
        TDataModScope databaseScope(database);
        std::ostringstream messages;
        TCliInterface port(messages);
        TUiScope portScope(port);
        TJobOptions options;
        options.OutDir = FFolder.Path() / "out";
        options.Workbook = workbook;
        return RunJob(input, options, port);
    }

    // The summary of a batch of inputs on one worker, so that statements are
    // numbered the same way each time; the Seconds column is left out.
    std::vector<std::vector<std::string>> Batch(const std::vector<fs::path>& inputs, int& exitCode) {
        const fs::path out = FFolder.Path() / "batch";
        fs::remove_all(out);
        std::vector<std::string> words;
        for (const auto& input : inputs) words.push_back(input.string());
        for (const char* w : {"--out", "", "--jobs", "1", "--no-workbook", "--quiet"}) words.emplace_back(w);
        words[inputs.size() + 1] = out.string();
        exitCode = BatchCommand(FContext, words);
        std::ifstream in(out / "summary.csv", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::vector<std::string>> rows;
        std::size_t seconds = 0;
        for (auto& record : ParseCsv(text.str())) {
            if (rows.empty()) seconds = std::find(record.Fields.begin(), record.Fields.end(), "Seconds") - record.Fields.begin();
            if (seconds < record.Fields.size()) record.Fields.erase(record.Fields.begin() + seconds);
            rows.push_back(record.Fields);
        }
        return rows;
    }

    test::TTempFolder FFolder;
    TContext FContext;
};

struct TRunCase {
    const char* Example;
    bool Workbook;
};

TEST_F(FaultSweepTest, EveryStatementOfARunFailsTheJobOrChangesNothing) {
    // The riverine plant reads the fishing loss only while the results are
    // written out; the loss of assets writes a workbook of every sheet; a
    // gas release's map is drawn on a thread of its own from the middle of
    // the run, which a fault then must neither hang nor outlive.
    const TRunCase cases[] = {{"ww-riverine-plant.json", false},
                              {"ww-riverine-plant.json", true},
                              {"dw-loss-of-assets.json", false},
                              {"chlorine-one-ton-cylinder.json", true}};
    for (const TRunCase& c : cases) {
        SCOPED_TRACE(std::string(c.Example) + (c.Workbook ? " with workbook" : " without workbook"));
        const fs::path input = kExamples / c.Example;
        TFailNthStatement counter(0);
        TJobResult clean;
        {
            TStatementFaultsScope scope(counter);
            clean = Run(input, c.Workbook);
        }
        ASSERT_TRUE(clean.Ok) << clean.Message;
        const std::uint64_t statements = counter.Count();
        ASSERT_GT(statements, 10u);
        int failedJobs = 0;
        for (std::uint64_t k = 1; k <= statements; ++k) {
            TFailNthStatement fault(k);
            TJobResult faulty;
            {
                TStatementFaultsScope scope(fault);
                faulty = Run(input, c.Workbook);
            }
            ASSERT_FALSE(fault.Failed().empty()) << "statement " << k << " was never made";
            if (faulty.Ok) {
                EXPECT_EQ(faulty.Results, clean.Results) << "fault in " << fault.Failed();
                EXPECT_EQ(faulty.Summary, clean.Summary) << "fault in " << fault.Failed();
            } else {
                ++failedJobs;
                EXPECT_NE(faulty.Message.find("injected fault in statement " + std::to_string(k)), std::string::npos)
                    << faulty.Message;
            }
        }
        EXPECT_GT(failedJobs, 0);
        std::cout << c.Example << (c.Workbook ? " with" : " without") << " workbook: " << statements
                  << " statements, " << failedJobs << " faults failed the job\n";
    }
}

TEST_F(FaultSweepTest, EveryStatementOfABatchFailsItsRowOrChangesNothing) {
    const std::vector<fs::path> inputs = {kExamples / "ww-riverine-plant.json", kExamples / "dw-loss-of-assets.json"};
    TFailNthStatement counter(0);
    int exitCode = -1;
    std::vector<std::vector<std::string>> clean;
    {
        TStatementFaultsScope scope(counter);
        clean = Batch(inputs, exitCode);
    }
    ASSERT_EQ(exitCode, kExitOk);
    ASSERT_EQ(clean.size(), 3u);
    const std::uint64_t statements = counter.Count();
    int failedBatches = 0;
    for (std::uint64_t k = 1; k <= statements; ++k) {
        TFailNthStatement fault(k);
        std::vector<std::vector<std::string>> rows;
        {
            TStatementFaultsScope scope(fault);
            rows = Batch(inputs, exitCode);
        }
        ASSERT_FALSE(fault.Failed().empty()) << "statement " << k << " was never made";
        ASSERT_EQ(rows.size(), clean.size());
        int failedRows = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (rows[r][5] == "ok") {
                EXPECT_EQ(rows[r], clean[r]) << "fault in " << fault.Failed();
            } else {
                ++failedRows;
                EXPECT_NE(rows[r][6].find("injected fault in statement " + std::to_string(k)), std::string::npos)
                    << rows[r][6];
            }
        }
        EXPECT_EQ(exitCode, failedRows ? kExitFailure : kExitOk) << "fault in " << fault.Failed();
        failedBatches += failedRows ? 1 : 0;
    }
    std::cout << "batch of two: " << statements << " statements, " << failedBatches << " faults failed a row\n";
}

}  // namespace
