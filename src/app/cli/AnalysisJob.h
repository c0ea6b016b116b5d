#pragma once
// One analysis taken from its input to its results: opened from a saved file
// or built from a description, optionally saved, run, and written out. The
// run, run-from-description, batch and demo commands all go through here.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <iosfwd>
#include <string>
#include <vector>

#include "JsonFields.h"
#include "foundation/ProgramPaths.h"

namespace velta {
class TCAnalysis;
}

namespace velta::cli {

class TCliInterface;

struct TJobOptions {
    std::filesystem::path OutDir;  // empty: the input's folder
    std::string WorkbookName;      // empty: the analysis name
    bool SaveAnalysis = false;     // save <OutDir>/<Name>.kda before the run
    bool ReloadSaved = false;      // run the analysis as read back from that file
    bool Run = true;
    bool Workbook = true;
    bool ResultsJson = true;  // the results as JSON (TJobResult::Results) after a run
    // The workbook writer builds its package in a work folder inside the
    // folder it writes to, removed afterwards; parallel jobs sharing an
    // output folder each write into a staging folder of their own instead,
    // and the finished workbook is moved out of it.
    std::filesystem::path StagingFolder;
    // When the workbook reaches the disk: a batch flushes its workbooks in
    // groups, before their records are written.
    TFlush FlushWorkbook = TFlush::Now;
    // Heap that a gas release's map thread makes present when it starts, in
    // bytes; 0 for none. A one-shot run, whose own heap is made present at
    // once, asks it of the thread too; a batch's threads find heaps that
    // earlier analyses grew.
    std::size_t MapHeapBytes = 0;
};

struct TJobResult {
    std::string Input;
    std::string Name;
    bool Ok = false;
    std::string Message;  // the error when not Ok
    std::filesystem::path AnalysisFile;
    std::filesystem::path WorkbookFile;
    double Seconds = 0;
    json Results;         // ResultsToJson after a run, when asked for
    std::string Summary;  // PrintSummary after a run
};

bool IsDescription(const std::filesystem::path& input);  // .json
bool IsAnalysisFile(const std::filesystem::path& input); // .kda

// A saved analysis (.kda) or a description (.json) whose folder is folder.
std::unique_ptr<TCAnalysis> OpenAnalysis(const std::filesystem::path& input, const std::filesystem::path& folder);

// Runs the whole road for one input on the calling thread, whose data module
// and port must be installed (port is that port). Never raises: a failure is
// the result's Message.
TJobResult RunJob(const std::filesystem::path& input, const TJobOptions& options, TCliInterface& port);

// The workbook of an analysis already run, written into folder as a job
// with these options writes it (its name, its staging folder).
std::filesystem::path WriteRunWorkbook(TCAnalysis& analysis, const std::filesystem::path& folder,
                                       const TJobOptions& options);

// One line per job: input, status and the headline figures (or the error).
void PrintResultsTable(const std::vector<TJobResult>& results, std::ostream& out);
// The same table a line at a time, for results printed as they come.
void PrintResultsTableHeader(std::ostream& out);
void PrintResultsTableRow(const TJobResult& result, std::ostream& out);

// Today's date as the run date shown in the workbook.
std::string TodayText();

}  // namespace velta::cli
