// The window and the command line write the same workbook for the same
// analysis. Each example is saved by "velta-cli new"; the command line runs
// the file, and the window opens the same file, goes through every page the
// analysis has (each page shows and stores its answers, as for a planner who
// presses Next) and runs it. Every sheet's every cell, value and formula,
// must agree.
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QProcess>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

#include "EventPagesFixture.h"
#include "foundation/ProgramPaths.h"

namespace velta::test {
namespace {

std::string ZipText(zip_t* z, const std::string& name) {
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), ZIP_FL_NOCASE, &st) != 0) return {};
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, st.index, 0);
    if (!f) return {};
    if (zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) bytes.clear();
    zip_fclose(f);
    return bytes;
}

std::string NodeText(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xpath_node& t : node.select_nodes(".//*[local-name()='t']")) text += t.node().text().get();
    return text;
}

// Sheet file name -> cell reference -> "value" (shared strings resolved), and
// "=formula" where the cell has one. The run date is the one difference the
// two programs may show: the window writes it in the desktop's short date
// form, the command line as mm/dd/yyyy; runDate is replaced by "<run date>".
using TCells = std::map<std::string, std::map<std::string, std::string>>;

TCells WorkbookCells(const std::filesystem::path& file, const std::string& runDate) {
    TCells cells;
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "cannot open " << file;
        return cells;
    }
    std::vector<std::string> strings;
    pugi::xml_document shared;
    if (shared.load_string(ZipText(z, "xl/sharedStrings.xml").c_str()))
        for (pugi::xml_node si : shared.document_element().children()) strings.push_back(NodeText(si));
    const std::regex sheetName(R"(xl/worksheets/sheet\d+\.xml)");
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (!std::regex_match(name, sheetName)) continue;
        pugi::xml_document sheet;
        if (!sheet.load_string(ZipText(z, name).c_str())) {
            ADD_FAILURE() << name << " of " << file << " is no XML";
            continue;
        }
        auto& sheetCells = cells[name];
        for (const pugi::xpath_node& c : sheet.select_nodes("//*[local-name()='c']")) {
            const pugi::xml_node cell = c.node();
            std::string value = cell.child("v").text().get();
            const std::string type = cell.attribute("t").value();
            if (type == "s") {
                const std::size_t index = std::stoul(value.empty() ? "0" : value);
                value = index < strings.size() ? strings[index] : "#bad shared string " + value;
            } else if (type == "inlineStr") {
                value = NodeText(cell);
            }
            if (const char* formula = cell.child("f").text().get(); *formula) value += " =" + std::string(formula);
            if (const std::size_t at = value.find(runDate); !runDate.empty() && at != std::string::npos)
                value.replace(at, runDate.size(), "<run date>");
            if (!value.empty()) sheetCells[cell.attribute("r").value()] = value;
        }
    }
    zip_close(z);
    return cells;
}

std::string CliRunDate() {
    return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")).toStdString();
}

std::string RunCli(const QStringList& words) {
    QProcess cli;
    cli.start(QString::fromLatin1(VELTA_CLI), words);
    if (!cli.waitForFinished(240'000)) return "velta-cli did not finish";
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return "velta-cli " + words.join(' ').toStdString() + " failed: " + cli.readAllStandardError().toStdString();
    return {};
}

class TWindowWorkbookTest : public TEventPagesTest {
protected:
    // Opens the file on the home screen's "Open" and presses Next until the
    // run; false when the flow stopped on a page.
    bool RunInTheWindow(const std::filesystem::path& kda) {
        Service->Core = MakeCoreRunService();
        Service->OnRun = [](TCAnalysis& a) { a.RunAnalysis(); };
        ChosenFile = QString::fromStdString(kda.string());
        Form->LoadSavedAnalysis();
        if (!Form->Analysis()) return false;
        for (int presses = 0; presses < 60 && Form->Analysis(); ++presses) Next();
        return !Form->Analysis() && !Service->Calls.empty() && Service->Calls.back().rfind("report ", 0) == 0;
    }

    // The shipped reference data and a file of the planner's own, shared
    // with the command line, where each example's baseline is stored as the
    // planner who saved the analysis has it.
    TTempFolder FWork;
    std::filesystem::path FUserData = FWork.Path() / "UserData.db";
    TDataMod FModule{TDataMod::DefaultDatabaseFile(), FUserData};
    TDataModScope FScope{FModule};
};

TEST_F(TWindowWorkbookTest, EveryExampleGivesTheSameCellsAsTheCommandLine) {
    const std::filesystem::path examples = std::filesystem::path(VELTA_SOURCE_DIR) / "examples";
    const QString database = QString::fromStdString(TDataMod::DefaultDatabaseFile().string());
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        Service->Calls.clear();
        Port.Messages.clear();
        Port.Questions.clear();
        const std::filesystem::path cliFolder = FWork.Path() / entry.path().stem() / "cli";
        const std::filesystem::path windowFolder = FWork.Path() / entry.path().stem() / "window";
        std::filesystem::create_directories(windowFolder);
        const QStringList common{"--database", database, "--user-data", QString::fromStdString(FUserData.string())};
        ASSERT_EQ(RunCli(common + QStringList{"new", QString::fromStdString(entry.path().string()), "--out",
                                              QString::fromStdString(cliFolder.string())}),
                  "");
        std::filesystem::path kda;
        for (const auto& made : std::filesystem::directory_iterator(cliFolder))
            if (made.path().extension() == ".kda") kda = made.path();
        ASSERT_FALSE(kda.empty());
        std::filesystem::copy_file(kda, windowFolder / kda.filename());
        {
            // The planner keeps the analysis's baseline among the stored ones.
            TBaseline baseline = LoadAnalysisFile(kda.string())->Baseline();
            baseline.SetNewBaseline(true);
            ASSERT_TRUE(baseline.Save());
        }
        ASSERT_EQ(RunCli(common + QStringList{"run", QString::fromStdString(kda.string())}), "");

        ASSERT_TRUE(RunInTheWindow(windowFolder / kda.filename()))
            << "the window stopped on page " << static_cast<int>(Form->ActivePage()) << "; questions: "
            << ::testing::PrintToString(Port.Questions) << "; calls: "
            << ::testing::PrintToString(Service->Calls) << "; messages: " << ::testing::PrintToString(MessageTexts());
        // The stored baseline is the file's own: opening the file does not
        // call it different.
        for (const std::string& question : Port.Questions)
            EXPECT_EQ(question.find("which is different from the baseline"), std::string::npos) << question;
        const std::string book = kda.stem().string() + ".xlsx";
        const TCells fromCli = WorkbookCells(cliFolder / book, CliRunDate());
        const TCells fromWindow =
            WorkbookCells(windowFolder / book, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
        ASSERT_FALSE(fromCli.empty());
        EXPECT_EQ(fromWindow.size(), fromCli.size());
        for (const auto& [sheet, cells] : fromCli) {
            const auto other = fromWindow.find(sheet);
            ASSERT_NE(other, fromWindow.end()) << sheet;
            for (const auto& [ref, value] : cells) {
                const auto it = other->second.find(ref);
                EXPECT_EQ(it == other->second.end() ? "(empty)" : it->second, value) << sheet << " " << ref;
            }
            for (const auto& [ref, value] : other->second)
                EXPECT_TRUE(cells.count(ref)) << sheet << " " << ref << " only in the window's: " << value;
        }
        ++compared;
    }
    EXPECT_GE(compared, 7);
}

// A file from a planner whose reference data knew a plant that this one does
// not: the window opens it, and its run is refused with the reason, as on the
// command line, without a workbook and without losing the file's answers.
TEST_F(TWindowWorkbookTest, APlantUnknownToTheReferenceDataStopsTheRunAndKeepsTheFile) {
    const std::filesystem::path folder = FWork.Path() / "unknown-plant";
    const QStringList common{"--database", QString::fromStdString(TDataMod::DefaultDatabaseFile().string()),
                             "--user-data", QString::fromStdString(FUserData.string())};
    const std::filesystem::path example = std::filesystem::path(VELTA_SOURCE_DIR) / "examples/ww-riverine-plant.json";
    ASSERT_EQ(RunCli(common + QStringList{"new", QString::fromStdString(example.string()), "--out",
                                          QString::fromStdString(folder.string())}),
              "");
    std::filesystem::path kda;
    for (const auto& made : std::filesystem::directory_iterator(folder))
        if (made.path().extension() == ".kda") kda = made.path();
    ASSERT_FALSE(kda.empty());
    {
        auto saved = LoadAnalysisFile(kda.string());
        TBaseline baseline = saved->Baseline();
        baseline.SetNewBaseline(true);
        ASSERT_TRUE(baseline.Save());
        ASSERT_FALSE(saved->HasNoPOTW);
        saved->NPDES_ID = "ZZ9999999";
        saved->Folder = folder.string();
        saved->SaveToStorage();
    }

    Service->Core = MakeCoreRunService();
    Service->OnRun = [](TCAnalysis& a) { a.RunAnalysis(); };
    ChosenFile = QString::fromStdString(kda.string());
    Form->LoadSavedAnalysis();
    ASSERT_NE(Form->Analysis(), nullptr);
    for (int presses = 0; presses < 60 && Form->Analysis() && Port.Messages.empty(); ++presses) Next();
    const auto calls = [this](const char* what) {
        return std::count_if(Service->Calls.begin(), Service->Calls.end(),
                             [&](const std::string& call) { return call.rfind(what, 0) == 0; });
    };
    EXPECT_EQ(calls("run "), 1) << ::testing::PrintToString(Service->Calls);
    const std::string said = "its treatment plant (permit ZZ9999999) is not in the reference data";
    const auto texts = MessageTexts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(said) != std::string::npos; }),
              1)
        << ::testing::PrintToString(texts);
    // The planner stays in the analysis to choose a plant or save it as it is.
    ASSERT_NE(Form->Analysis(), nullptr);
    EXPECT_EQ(Form->Analysis()->NPDES_ID, "ZZ9999999");
    EXPECT_EQ(calls("report "), 0);
    std::vector<std::string> files;
    for (const auto& made : std::filesystem::directory_iterator(folder)) files.push_back(made.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{kda.filename().string()});
    const auto reopened = LoadAnalysisFile(kda.string());
    EXPECT_EQ(reopened->NPDES_ID, "ZZ9999999");
    EXPECT_FALSE(reopened->HasNoPOTW);
    EXPECT_EQ(reopened->Name(), Form->Analysis()->Name());
}

}  // namespace
}  // namespace velta::test
