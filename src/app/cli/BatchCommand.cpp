// batch: many analyses on a few threads. Each worker has its own database
// connection and each job its own port, so one job's database error is that
// job's failure and nobody else's.
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

#include "AnalysisJob.h"
#include "Args.h"
#include "CliInterface.h"
#include "Commands.h"
#include "OutputFolderLock.h"
#include "RefDataImport.h"
#include "ResultsJson.h"
#include "foundation/Exceptions.h"
#include "foundation/DataModule.h"
#include "foundation/NumberFormat.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SafeNames.h"
#include "foundation/dUtils.h"

namespace velta::cli {

namespace {

// The inputs of a batch, held for the whole batch in little more than the
// bytes of their names: each folder's path once, every file name in one
// buffer, and a number beside a workbook name only where two inputs would
// otherwise share it. A batch of hundreds of thousands of inputs then stays
// small; an input's whole path is made when it is run.
class TBatchInputs {
public:
    explicit TBatchInputs(const std::vector<std::string>& words) {
        for (const std::string& word : words) {
            if (std::filesystem::is_directory(word)) {
                const std::size_t first = FEntries.size();
                const auto folder = static_cast<std::uint32_t>(FFolders.size());
                FFolders.push_back(word);
                // Listed twice: sized exactly the first time, the buffers are
                // filled without the spare room and the freed copies that
                // growing them would leave in the heap.
                std::size_t count = 0, bytes = 0;
                ForEachInput(word, [&](const std::string& name) {
                    ++count;
                    bytes += name.size() + 1;
                });
                FEntries.reserve(FEntries.size() + count);
                FNames.reserve(FNames.size() + bytes);
                ForEachInput(word, [&](const std::string& name) { Add(folder, name); });
                // One folder's inputs run in the order of their file names'
                // bytes, the order of their whole paths.
                std::sort(FEntries.begin() + static_cast<std::ptrdiff_t>(first), FEntries.end(),
                          [this](const TEntry& a, const TEntry& b) {
                              return std::strcmp(FNames.data() + a.Name, FNames.data() + b.Name) < 0;
                          });
            } else {
                Add(kNoFolder, word);
            }
        }
        FNames.shrink_to_fit();
        FEntries.shrink_to_fit();
    }

    std::size_t Size() const { return FEntries.size(); }

    // The input's path as the planner gave it or as its folder's listing
    // names it: the summary's Input column and the key --resume compares.
    std::string File(std::size_t i) const {
        const TEntry& e = FEntries[i];
        if (e.Folder == kNoFolder) return std::string(Name(i));
        return (std::filesystem::path(FFolders[e.Folder]) / Name(i)).string();
    }

    // Workbooks are named after their input files, so two inputs holding the
    // same analysis name do not overwrite each other; two inputs of the same
    // file name in different folders get the first free number, also past a
    // file that is itself called "x-2". Only a batch that writes workbooks
    // needs their names.
    void NameWorkbooks() {
        std::size_t capacity = 16;
        while (capacity < 2 * Size()) capacity *= 2;
        // The inputs named so far, found by the name each got.
        constexpr std::uint32_t kFree = UINT32_MAX;
        std::vector<std::uint32_t> named(capacity, kFree);
        for (std::size_t i = 0; i < Size(); ++i) {
            const std::string stem = Stem(i);
            std::string name = stem;
            for (std::uint32_t n = 2;; ++n) {
                std::size_t slot = std::hash<std::string_view>{}(name) & (capacity - 1);
                while (named[slot] != kFree && WorkbookName(named[slot]) != name) slot = (slot + 1) & (capacity - 1);
                if (named[slot] == kFree) {
                    named[slot] = static_cast<std::uint32_t>(i);
                    break;
                }
                if (n == 2) FNumbered.push_back({static_cast<std::uint32_t>(i), n});
                else FNumbered.back().second = n;
                name = stem + "-" + std::to_string(n);
            }
        }
        FNumbered.shrink_to_fit();
    }

    // Unique within the batch once NameWorkbooks has run.
    std::string WorkbookName(std::size_t i) const {
        const auto numbered = std::lower_bound(FNumbered.begin(), FNumbered.end(), i,
                                               [](const auto& n, std::size_t input) { return n.first < input; });
        if (numbered == FNumbered.end() || numbered->first != i) return Stem(i);
        return Stem(i) + "-" + std::to_string(numbered->second);
    }

private:
    // An input in a folder, or a file the planner named (kNoFolder): where
    // its name starts in FNames.
    struct TEntry {
        std::uint32_t Folder;
        std::uint32_t Name;
    };
    static constexpr std::uint32_t kNoFolder = UINT32_MAX;

    // The file name of every analysis file and description in a folder.
    template <typename Take>
    static void ForEachInput(const std::string& folder, Take take) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && (IsAnalysisFile(entry.path()) || IsDescription(entry.path())))
                take(entry.path().filename().string());
    }

    void Add(std::uint32_t folder, const std::string& name) {
        if (FNames.size() + name.size() >= kNoFolder || FEntries.size() >= kNoFolder)
            throw Exception("A batch takes fewer inputs than these (their names are over 4 GB)");
        FEntries.push_back({folder, static_cast<std::uint32_t>(FNames.size())});
        FNames.append(name).push_back('\0');
    }
    std::string_view Name(std::size_t i) const { return FNames.data() + FEntries[i].Name; }
    // The name a workbook of the input would take: the writer drops an
    // analysis extension, so "x.kda.json" and "x.json" would both write x.xlsx.
    std::string Stem(std::size_t i) const {
        return RemoveAnalysisExtension(std::filesystem::path(Name(i)).stem().string());
    }

    std::vector<std::string> FFolders;
    std::string FNames;  // each name ends in a zero byte
    std::vector<TEntry> FEntries;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> FNumbered;  // input, number; in input order
};

double Number(const json& results, const char* key, const char* inner = nullptr) {
    const json* v = &results;
    if (inner) {
        if (!v->contains(inner)) return 0;
        v = &v->at(inner);
    }
    if (!v->contains(key) || !v->at(key).is_number()) return 0;
    return v->at(key).get<double>();
}

struct TSummaryColumn {
    const char* Key;
    const char* Inner;
};
// The headline results of every kind of analysis; a result the analysis
// does not have is 0.
const TSummaryColumn kSummaryColumns[] = {
    {"WaterSalesRevenueLoss", nullptr}, {"ChangeInOperatingExpenses", nullptr}, {"InfrastructureCost", nullptr},
    {"RegionalOutputLoss", nullptr},    {"RegionalEmploymentLoss", nullptr},    {"WaterBillIncrease", nullptr},
    {"WaterBillPctIncrease", nullptr},  {"OSA_Annual_Baseline", nullptr},       {"OSA_Annual_PostScenario", nullptr},
    {"AEGL1Count", nullptr},            {"AEGL2Count", nullptr},                {"AEGL3Count", nullptr},
    {"Fatalities", "Contaminant"},      {"Illnesses", "Contaminant"},           {"RemediationCost", "Contaminant"}};

std::string Text(const json& results, const char* key) {
    return results.is_object() && results.contains(key) && results.at(key).is_string()
               ? results.at(key).get<std::string>()
               : std::string();
}

// The state the headline results are for: the baseline's own.
std::string PrimaryState(const json& results) {
    if (!results.is_object() || !results.contains("StateEconomicActivityArray")) return {};
    const json& rows = results.at("StateEconomicActivityArray");
    return rows.empty() ? std::string() : Text(rows.at(0), "State");
}

// One row of the summary, in column order; the same for both formats.
json SummaryRow(const TJobResult& r) {
    json row;
    row["Input"] = r.Input;
    row["Analysis"] = r.Name;
    row["SystemType"] = Text(r.Results, "SystemType");
    row["ScenarioType"] = Text(r.Results, "ScenarioType");
    row["State"] = PrimaryState(r.Results);
    row["Status"] = r.Ok ? "ok" : "failed";
    row["Message"] = r.Message;
    row["Workbook"] = r.WorkbookFile.string();
    row["Seconds"] = r.Seconds;
    for (const auto& c : kSummaryColumns)
        row[c.Key] = r.Ok && !r.Results.is_null() ? json(Number(r.Results, c.Key, c.Inner)) : json(nullptr);
    return row;
}

std::string SummaryHeader(bool jsonLines) {
    if (jsonLines) return {};
    std::string line;
    const json columns = SummaryRow(TJobResult{});
    for (const auto& item : columns.items()) line += (line.empty() ? "" : ",") + item.key();
    return line + "\r\n";
}

// One finished analysis as one record of the summary, line end included.
std::string SummaryLine(const TJobResult& r, bool jsonLines) {
    const json row = SummaryRow(r);
    // Messages may echo bytes of a damaged input; a line stays valid JSON.
    if (jsonLines) return row.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::string line;
    bool first = true;
    for (const auto& item : row.items()) {
        if (!first) line += ',';
        first = false;
        const json& v = item.value();
        if (v.is_string()) line += CsvField(v.get<std::string>());
        else if (v.is_number()) line += item.key() == std::string("Seconds") ? FormatGeneral(v.get<double>())
                                                                            : CellNumberText(v.get<double>());
    }
    return line + "\r\n";
}

// A record of a summary written earlier, with the byte offset just past it.
struct TSummaryRecord {
    std::string Input;
    bool Ok = false;
    std::size_t End = 0;
};

TSummaryRecord ParseSummaryRecord(const std::string& record, std::size_t end, bool jsonLines,
                                  const std::filesystem::path& file) {
    TSummaryRecord r;
    r.End = end;
    if (jsonLines) {
        const json row = json::parse(record, nullptr, false);
        if (!row.is_object() || !row.contains("Input") || !row["Input"].is_string())
            throw Exception(file.string() + ": a record without its input: " + record);
        r.Input = row["Input"].get<std::string>();
        r.Ok = row.value("Status", "") == "ok";
    } else {
        const std::vector<TCsvRecord> parsed = ParseCsv(record);
        if (parsed.size() != 1 || parsed[0].Fields.size() < 6)
            throw Exception(file.string() + ": a record without its input: " + record);
        r.Input = parsed[0].Fields[0];
        r.Ok = parsed[0].Fields[5] == "ok";
    }
    return r;
}

// Hands each record of a summary written earlier to `take`, in order, one
// at a time: resuming a large batch holds one record, not the whole file. A
// record cut short by a stop (no line end yet) is left out. False when the
// file ends inside its first line: a batch stopped that early left nothing.
bool ReadSummaryRecords(const std::filesystem::path& file, bool jsonLines,
                        const std::function<void(const TSummaryRecord&)>& take) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EInOutError("Cannot read file " + file.string());
    const std::string header = SummaryHeader(jsonLines);
    std::string first(header.size(), '\0');
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    first.resize(static_cast<std::size_t>(in.gcount()));
    if (first != header) {
        if (header.compare(0, first.size(), first) == 0) return false;
        throw Exception(file.string() + " is not a summary of this program (its first line differs)");
    }
    std::string buffer(1 << 16, '\0'), record;
    std::size_t offset = header.size();
    bool quoted = false;
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        const auto count = static_cast<std::size_t>(in.gcount());
        for (std::size_t k = 0; k < count; ++k) {
            const char c = buffer[k];
            record.push_back(c);
            ++offset;
            if (!jsonLines && c == '"') quoted = !quoted;
            if (quoted || c != '\n') continue;
            take(ParseSummaryRecord(record, offset, jsonLines, file));
            record.clear();
        }
    }
    if (in.bad()) throw EInOutError("Cannot read file " + file.string());
    return true;
}

// An earlier batch's records must be this batch's first inputs, in order.
void CheckFinishedBefore(const TBatchInputs& inputs, std::size_t i, const std::string& input,
                         const std::filesystem::path& partial) {
    if (i >= inputs.Size())
        throw Exception("--resume: " + partial.string() + " has more records than there are inputs");
    if (const std::string file = inputs.File(i); input != file)
        throw Exception("--resume: record " + std::to_string(i + 1) + " of " + partial.string() + " is for " + input +
                        ", not for " + file + "; resume with the inputs of the batch that wrote it");
}

// The summary as it grows: records are written in input order as soon as
// every earlier one is written (a finished analysis waits for slower ones
// before it), each in one write, to <summary>.partial; the whole file takes
// the summary's name only when the batch is done. A stopped batch leaves its
// finished records there for --resume.
class TSummaryFile {
public:
    TSummaryFile(std::filesystem::path target, bool jsonLines, bool resume, const TBatchInputs& inputs)
        : FTarget(std::move(target)), FPartial(FTarget.string() + ".partial"), FJsonLines(jsonLines) {
        if (resume) {
            // An earlier batch stopped part-way, or finished: carry on from it.
            std::error_code ec;
            if (!std::filesystem::exists(FPartial, ec) && std::filesystem::exists(FTarget, ec))
                std::filesystem::copy_file(FTarget, FPartial, ec);
            // Every record is checked before the file is touched: a refused
            // resume leaves the partial summary as it found it.
            std::size_t end = SummaryHeader(jsonLines).size();
            if (std::filesystem::exists(FPartial, ec) &&
                ReadSummaryRecords(FPartial, FJsonLines, [&](const TSummaryRecord& r) {
                    CheckFinishedBefore(inputs, FKept, r.Input, FPartial);
                    ++FKept;
                    if (!r.Ok) ++FKeptFailed;
                    end = r.End;
                })) {
                Open(O_WRONLY | O_CLOEXEC);
                if (::ftruncate(FFd, static_cast<off_t>(end)) != 0 || ::lseek(FFd, 0, SEEK_END) < 0)
                    throw EInOutError("Cannot write file " + FPartial.string() + ": " + std::strerror(errno));
                return;
            }
        }
        Open(O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
        AppendToFile(FFd, SummaryHeader(jsonLines), FPartial);
    }
    ~TSummaryFile() {
        if (FFd >= 0) ::close(FFd);
    }
    TSummaryFile(const TSummaryFile&) = delete;
    TSummaryFile& operator=(const TSummaryFile&) = delete;

    // Records written by an earlier batch: the first inputs, in order.
    std::size_t KeptCount() const { return FKept; }
    std::size_t KeptFailed() const { return FKeptFailed; }
    void Append(const std::string& record) { AppendToFile(FFd, record, FPartial); }
    // Every record is written: the summary takes its name.
    void Commit() {
        const int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0) throw EInOutError("Cannot write file " + FPartial.string() + ": " + std::strerror(errno));
        CommitFileAtomically(FPartial, FTarget);
    }
    // Stopped: what is there stays there, also through a power cut.
    void Sync() const {
        if (FFd >= 0 && ::fsync(FFd) != 0)
            throw EInOutError("Cannot write file " + FPartial.string() + ": " + std::strerror(errno));
    }
    const std::filesystem::path& Partial() const { return FPartial; }

private:
    void Open(int flags) {
        // Appending: a record is never written over another.
        FFd = ::open(FPartial.c_str(), flags | O_APPEND, 0666);
        if (FFd < 0) throw EInOutError("Cannot write file " + FPartial.string() + ": " + std::strerror(errno));
    }

    std::filesystem::path FTarget, FPartial;
    bool FJsonLines;
    int FFd = -1;
    std::size_t FKept = 0, FKeptFailed = 0;
};

// Set by SIGINT or SIGTERM: no new analysis starts, the running ones finish
// and are written, and the batch ends leaving its partial summary.
volatile std::sig_atomic_t gStopRequested = 0;
extern "C" void RequestStop(int) { gStopRequested = 1; }

class TStopSignals {
public:
    TStopSignals() {
        gStopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &FOldInt);
        ::sigaction(SIGTERM, &action, &FOldTerm);
    }
    ~TStopSignals() {
        ::sigaction(SIGINT, &FOldInt, nullptr);
        ::sigaction(SIGTERM, &FOldTerm, nullptr);
    }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;
    static bool Requested() { return gStopRequested != 0; }

private:
    struct sigaction FOldInt {}, FOldTerm {};
};

}  // namespace

void PrintResultsTableHeader(std::ostream& out) {
    out << std::left << std::setw(32) << "Input" << std::setw(8) << "Status" << std::right << std::setw(18)
        << "Revenue loss $" << std::setw(18) << "Output loss $" << std::setw(18) << "Net after $" << '\n';
}

void PrintResultsTableRow(const TJobResult& r, std::ostream& out) {
    std::string name = std::filesystem::path(r.Input).filename().string();
    if (name.size() > 31) name = name.substr(0, 28) + "...";
    out << std::left << std::setw(32) << name << std::setw(8) << (r.Ok ? "ok" : "FAILED") << std::right;
    if (r.Ok) {
        out << std::setw(18) << FormatWhole(Number(r.Results, "WaterSalesRevenueLoss"))
            << std::setw(18) << FormatWhole(Number(r.Results, "RegionalOutputLoss"))
            << std::setw(18) << FormatWhole(Number(r.Results, "OSA_Annual_PostScenario"));
    } else {
        out << "  " << r.Message;
    }
    out << '\n';
}

void PrintResultsTable(const std::vector<TJobResult>& results, std::ostream& out) {
    PrintResultsTableHeader(out);
    for (const TJobResult& r : results) PrintResultsTableRow(r, out);
}

namespace {

// The analyses run on a few threads; what is kept of each is its record until
// every earlier one is written (and its workbook flushed, a group at a time),
// and the inputs taken never run further ahead of the written records than a
// few per worker, so memory does not grow with the size of the batch. A
// group's flush runs on a thread of its own while the workers go on: the
// disk's wait no longer holds up the analyses.
class TBatch {
public:
    TBatch(const TContext& context, const TBatchInputs& inputs, TJobOptions options, bool quiet,
           TSummaryFile& summary, bool jsonLines, std::size_t first)
        : FContext(context), FInputs(inputs), FOptions(std::move(options)), FQuiet(quiet),
          FSummary(summary), FJsonLines(jsonLines), FNext(first), FWritten(first) {}

    // Runs the inputs not yet in the summary; false when stopped before the end.
    bool Run(int jobs) {
        FWindow = static_cast<std::size_t>(jobs) * 4;
        {
            // However the workers end, the records they finished are written
            // and the flusher is joined before the batch object goes.
            const TFlusher flusher(*this);
            std::vector<std::thread> workers;
            try {
                for (int i = 0; i < jobs; ++i) workers.emplace_back([this] { Work(); });
            } catch (...) {
                StopTaking();
                for (auto& w : workers) w.join();
                throw;
            }
            for (auto& w : workers) w.join();
        }
        if (!FWriteError.empty()) throw EInOutError(FWriteError);
        return FWritten == FInputs.Size();
    }
    std::size_t FailedCount() const { return FFailed; }
    std::size_t Ran() const { return FRan; }

private:
    // The next input to run, or none once all are taken or a stop was asked.
    std::optional<std::size_t> Take() {
        std::unique_lock lock(FMutex);
        for (;;) {
            if (FNext >= FInputs.Size() || TStopSignals::Requested() || !FWriteError.empty()) return std::nullopt;
            if (FNext < FWritten + FWindow) return FNext++;
            // The signal handler cannot wake us; look again shortly.
            FProgress.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    void Work() {
        std::unique_ptr<TDataMod> database;
        try {
            database = std::make_unique<TDataMod>(FContext.Database, FContext.UserData);
            UseTeamStoreForRuns(*database, FContext);
        } catch (const std::exception& e) {
            // Without a connection this worker takes no jobs; report them all.
            while (auto i = Take()) Finish(*i, Failed(*i, e.what()));
            return;
        }
        TDataModScope databaseScope(*database);
        while (auto i = Take()) {
            const std::string file = FInputs.File(*i);
            TCliInterface port(std::cerr, std::filesystem::path(file).filename().string() + ": ", FQuiet);
            TUiScope portScope(port);
            TJobOptions options = FOptions;
            if (options.Workbook) options.WorkbookName = FInputs.WorkbookName(*i);
            // The workbook replaces its file in one step, so it is written
            // straight into the output folder: a stopped batch leaves no
            // folder of its own behind.
            Finish(*i, RunJob(file, options, port));
        }
    }

    TJobResult Failed(std::size_t i, const std::string& message) const {
        TJobResult r;
        r.Input = FInputs.File(i);
        r.Message = message;
        return r;
    }

    struct TFinished {
        std::string Record, TableRow;
    };

    void Finish(std::size_t i, const TJobResult& result) {
        TFinished finished{SummaryLine(result, FJsonLines), {}};
        if (!FQuiet) {
            std::ostringstream row;
            PrintResultsTableRow(result, row);
            finished.TableRow = row.str();
        }
        std::unique_lock lock(FMutex);
        ++FRan;
        if (!result.Ok) ++FFailed;
        {
            std::lock_guard output(OutputMutex());
            if (!result.Ok) std::cerr << result.Input << ": " << result.Message << '\n';
            if (!FQuiet)
                std::cerr << "[" << FRan + FSkipped() << "/" << FInputs.Size() << "] " << FFailed << " failed  "
                          << std::filesystem::path(result.Input).filename().string() << '\n';
        }
        FWaiting.emplace(i, std::move(finished));
        for (auto next = FWaiting.find(FWritten); next != FWaiting.end(); next = FWaiting.find(FWritten)) {
            std::cout << next->second.TableRow << std::flush;
            FUnwritten.push_back(std::move(next->second.Record));
            FWaiting.erase(next);
            ++FWritten;
        }
        if (!GroupFlush()) {
            WriteRecords();
        } else if (FUnwritten.size() >= kFlushGroup) {
            HandOverGroup();
            // Records waiting for the disk are few: a slow disk holds the
            // workers back rather than letting the groups pile up.
            FFlushDone.wait(lock, [this] { return FToFlush.size() < kMostWaitingGroups || !FWriteError.empty(); });
        }
        FProgress.notify_all();
    }

    bool GroupFlush() const { return FOptions.FlushWorkbook == TFlush::ByCaller; }

    // Runs FlushGroups on a thread of its own for a batch that flushes in
    // groups; at its end hands over the last records and waits for them.
    class TFlusher {
    public:
        explicit TFlusher(TBatch& batch) : FBatch(batch) {
            if (FBatch.GroupFlush()) FThread = std::thread([this] { FBatch.FlushGroups(); });
        }
        ~TFlusher() {
            {
                std::lock_guard lock(FBatch.FMutex);
                if (FBatch.GroupFlush()) {
                    FBatch.HandOverGroup();
                    FBatch.FNoMoreGroups = true;
                    FBatch.FFlushWork.notify_all();
                } else {
                    FBatch.WriteRecords();
                }
            }
            if (FThread.joinable()) FThread.join();
        }
        TFlusher(const TFlusher&) = delete;
        TFlusher& operator=(const TFlusher&) = delete;

    private:
        TBatch& FBatch;
        std::thread FThread;
    };

    // No more inputs are taken: the workers already running finish theirs.
    void StopTaking() {
        std::lock_guard lock(FMutex);
        FNext = FInputs.Size();
        FProgress.notify_all();
    }

    // The records as they come, each workbook flushed already. Under FMutex.
    void WriteRecords() {
        if (!FWriteError.empty() || FUnwritten.empty()) return;
        try {
            for (const std::string& record : FUnwritten) FSummary.Append(record);
        } catch (const std::exception& e) {
            FWriteError = e.what();
        }
        FUnwritten.clear();
    }

    // Under FMutex.
    void HandOverGroup() {
        if (FUnwritten.empty()) return;
        FToFlush.push_back(std::move(FUnwritten));
        FUnwritten.clear();
        FFlushWork.notify_all();
    }

    // The groups in order, each after one flush of the file system has put
    // every workbook they stand for on the disk: a record in the summary
    // always means a whole workbook, even after a power cut, at the cost of
    // one flush a group rather than two a workbook. The only writer of the
    // summary while the batch runs.
    void FlushGroups() {
        std::unique_lock lock(FMutex);
        for (;;) {
            FFlushWork.wait(lock, [this] { return !FToFlush.empty() || FNoMoreGroups; });
            if (FToFlush.empty()) return;
            const std::vector<std::string>& group = FToFlush.front();
            std::string error;
            if (FWriteError.empty()) {
                lock.unlock();
                try {
                    SyncFileSystemOf(FOptions.OutDir);
                    for (const std::string& record : group) FSummary.Append(record);
                } catch (const std::exception& e) {
                    error = e.what();
                }
                lock.lock();
            }
            if (!error.empty() && FWriteError.empty()) FWriteError = error;
            FToFlush.pop_front();
            FFlushDone.notify_all();
            FProgress.notify_all();
        }
    }

    std::size_t FSkipped() const { return FSummary.KeptCount(); }

    const TContext& FContext;
    const TBatchInputs& FInputs;  // the caller's, alive for the whole batch
    TJobOptions FOptions;
    bool FQuiet;
    TSummaryFile& FSummary;
    bool FJsonLines;
    std::mutex FMutex;
    std::condition_variable FProgress;
    std::size_t FNext, FWritten, FWindow = 4, FRan = 0, FFailed = 0;
    std::map<std::size_t, TFinished> FWaiting;
    static constexpr std::size_t kFlushGroup = 64;
    static constexpr std::size_t kMostWaitingGroups = 2;
    std::vector<std::string> FUnwritten;  // records in order, not yet handed over
    std::deque<std::vector<std::string>> FToFlush;  // groups handed to the flusher, in order
    std::condition_variable FFlushWork, FFlushDone;
    bool FNoMoreGroups = false;
    std::string FWriteError;
};

}  // namespace

int BatchCommand(const TContext& context, const std::vector<std::string>& words) {
    const TArgs args(words, {"quiet", "no-workbook", "resume"}, {"out", "jobs", "format"});
    const std::string format = args.Option("format").value_or("csv");
    if (format != "csv" && format != "jsonl") throw EUsage("--format is csv or jsonl");
    args.ExpectPositional(1, SIZE_MAX, "DIR or FILES");
    const std::optional<std::string> out = args.Option("out");
    if (!out || out->empty()) throw EUsage("batch needs --out DIR");
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (auto text = args.Option("jobs")) {
        std::int32_t n = 0;
        if (!TryParseInteger(*text, n) || n < 1 || n > 256) throw EUsage("--jobs needs a whole number from 1 to 256");
        jobs = n;
    }
    TBatchInputs inputs(args.Positional());
    if (inputs.Size() == 0) throw EUsage("no .kda or .json inputs found");

    TJobOptions options;
    options.OutDir = *out;
    options.Workbook = !args.Flag("no-workbook");
    // Only workbooks wait for the group flush; rows of a batch without them
    // are written as they come.
    if (options.Workbook) options.FlushWorkbook = TFlush::ByCaller;
    std::filesystem::create_directories(*out);
    const TOutputFolderLock outputLock(*out);
    const bool jsonLines = format == "jsonl";
    const bool quiet = args.Flag("quiet");
    const std::filesystem::path summaryFile = std::filesystem::path(*out) / ("summary." + format);
    const auto start = std::chrono::steady_clock::now();
    if (options.Workbook) inputs.NameWorkbooks();
    // A batch killed outright may have left a workbook half-written under a
    // temporary name; its rows were never written, so it is run again.
    if (args.Flag("resume")) RemoveAbandonedTemporaries(*out);
    TSummaryFile summary(summaryFile, jsonLines, args.Flag("resume"), inputs);
    const std::size_t kept = summary.KeptCount();
    const std::size_t keptFailed = summary.KeptFailed();

    if (!quiet) PrintResultsTableHeader(std::cout);
    TStopSignals stopSignals;
    TBatch batch(context, inputs, options, quiet, summary, jsonLines, kept);
    const bool complete = batch.Run(static_cast<int>(std::min<std::size_t>(jobs, inputs.Size() - kept)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t failed = keptFailed + batch.FailedCount();
    if (!complete) {
        summary.Sync();
        std::lock_guard output(OutputMutex());
        std::cerr << "velta-cli: stopped after " << kept + batch.Ran() << " of " << inputs.Size()
                  << " analyses; the finished ones are in " << summary.Partial().string()
                  << "; run the same batch with --resume to finish it\n";
        return kExitFailure;
    }
    summary.Commit();
    // Quiet: the failures were reported as they happened; nothing else.
    if (quiet) return failed ? kExitFailure : kExitOk;
    std::cout << inputs.Size() << " analyses";
    if (kept) std::cout << " (" << kept << " from the earlier run)";
    std::cout << ", " << failed << " failed, " << FormatTwoDecimals(seconds) << " s ("
              << FormatOneDecimal(batch.Ran() / std::max(seconds, 1e-9)) << " per second); summary in "
              << summaryFile.string() << '\n';
    return failed ? kExitFailure : kExitOk;
}

}  // namespace velta::cli
