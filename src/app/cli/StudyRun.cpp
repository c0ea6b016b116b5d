#include "StudyRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "AnalysisJob.h"
#include "AnalysisSpec.h"
#include "CliInterface.h"
#include "ResultsJson.h"
#include "engine/CAnalysis.h"
#include "engine/ReferenceData.h"
#include "foundation/DataModule.h"
#include "foundation/NumberFormat.h"
#include "foundation/SafeNames.h"
#include "foundation/Version.h"
#include "foundation/dUtils.h"
#include "reports/StudyWorkbook.h"

namespace velta::cli {

namespace {

namespace fs = std::filesystem;
using TStyle = TStudyCell::TStyle;

struct THeadlineSource {
    THeadline Headline;
    double (*Value)(const TCAnalysis&);
    TStyle Style;
};

// The totals the analysis workbook shows, under the results' own keys; the
// total cost adds the damaged assets to the operating loss, as the
// workbook's "Total cost to the utility" does.
const THeadlineSource kCommon[] = {
    {{kTotalCostKey, "Total cost to the utility ($)"},
     [](const TCAnalysis& a) { return a.TotalOperatingLoss + a.InfrastructureCost(); }, TStyle::Money},
    {{"WaterSalesRevenueLoss", "Lost sales revenue ($)"}, [](const TCAnalysis& a) { return a.WaterSalesRevenueLoss; },
     TStyle::Money},
    {{"ChangeInOperatingExpenses", "Change in operating costs ($)"},
     [](const TCAnalysis& a) { return a.ChangeInOperatingExpenses; }, TStyle::Money},
    {{"TotalOperatingLoss", "Total operating loss ($)"}, [](const TCAnalysis& a) { return a.TotalOperatingLoss; },
     TStyle::Money},
    {{"InfrastructureCost", "Replacement cost of assets ($)"}, [](const TCAnalysis& a) { return a.InfrastructureCost(); },
     TStyle::Money},
    {{"RegionalOutputLoss", "Regional output loss ($)"}, [](const TCAnalysis& a) { return a.RegionalOutputLoss; },
     TStyle::Money},
    {{"RegionalEarningsLoss", "Regional earnings loss ($)"}, [](const TCAnalysis& a) { return a.RegionalEarningsLoss; },
     TStyle::Money},
    {{"RegionalEmploymentLoss", "Regional employment loss (jobs)"},
     [](const TCAnalysis& a) { return a.RegionalEmploymentLoss; }, TStyle::Decimal},
    {{"WaterBillIncrease", "Household bill increase ($)"}, [](const TCAnalysis& a) { return a.WaterBillIncrease; },
     TStyle::Decimal},
    {{"OSA_Annual_PostScenario", "Annual net result after the event ($)"},
     [](const TCAnalysis& a) { return a.OSA_Annual_PostScenario; }, TStyle::Money}};
const THeadlineSource kGas[] = {
    {{"AEGL1Count", "People in the AEGL-1 zone"}, [](const TCAnalysis& a) { return a.AEGL1Count; }, TStyle::Money},
    {{"AEGL2Count", "People in the AEGL-2 zone"}, [](const TCAnalysis& a) { return a.AEGL2Count; }, TStyle::Money},
    {{"AEGL3Count", "People in the AEGL-3 zone"}, [](const TCAnalysis& a) { return a.AEGL3Count; }, TStyle::Money}};
const THeadlineSource kContamination[] = {
    {{"Fatalities", "Fatalities"}, [](const TCAnalysis& a) { return a.Contaminant().Fatalities; }, TStyle::Money},
    {{"Illnesses", "Illnesses"}, [](const TCAnalysis& a) { return a.Contaminant().Illnesses; }, TStyle::Money},
    {{"RemediationCost", "Remediation cost ($)"}, [](const TCAnalysis& a) { return a.Contaminant().RemediationCost; },
     TStyle::Money}};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<const THeadlineSource*> SourcesFor(const json& description) {
    std::vector<const THeadlineSource*> out;
    for (const auto& h : kCommon) out.push_back(&h);
    const std::string scenario =
        description.contains("ScenarioType") && description["ScenarioType"].is_string()
            ? Lower(description["ScenarioType"].get<std::string>())
            : std::string();
    if (scenario == Lower(ScenarioCaptions()[stHazardousGas]))
        for (const auto& h : kGas) out.push_back(&h);
    if (scenario == Lower(ScenarioCaptions()[stContaminatedWater]))
        for (const auto& h : kContamination) out.push_back(&h);
    return out;
}

// One analysis of the study: built from its description as "run" builds
// one, and run.
std::unique_ptr<TCAnalysis> RunOne(const json& description, const fs::path& folder, TCliInterface& port) {
    std::unique_ptr<TCAnalysis> analysis = BuildAnalysis(description, folder);
    ThrowOnReportedErrors(port, "Reading the description");
    analysis->SetRunDate(TodayText());
    analysis->RunAnalysis();
    ThrowOnReportedErrors(port, "The run");
    return analysis;
}

std::vector<double> Headlines(const TCAnalysis& analysis, const std::vector<const THeadlineSource*>& sources) {
    std::vector<double> values;
    for (const THeadlineSource* s : sources) values.push_back(s->Value(analysis));
    return values;
}

std::string ValueText(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// An answer as a person reads it in the workbook: six significant digits.
std::string ShownValue(const json& v) {
    if (!v.is_number()) return ValueText(v);
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v.get<double>());
    return FormatGeneral(std::strtod(text, nullptr));
}

std::string ShownNumber(double v) { return ShownValue(json(v)); }

struct TSampleRow {
    std::uint64_t Index = 0;
    std::vector<json> Inputs;
    bool Ok = false;
    std::string Message;
    std::vector<double> Results;
};

// Percentile by linear interpolation between the order statistics (as a
// spreadsheet's PERCENTILE.INC).
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return NAN;
    const double rank = p * static_cast<double>(sorted.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(rank));
    const std::size_t high = std::min(sorted.size() - 1, low + 1);
    return sorted[low] + (rank - static_cast<double>(low)) * (sorted[high] - sorted[low]);
}

struct TSummary {
    std::vector<double> Mean, P5, P50, P95, Min, Max;
    std::vector<std::pair<double, std::uint64_t>> Histogram;  // bin start, count
    double BinWidth = 0;
};

// The scratch file holds one row of doubles per successful sample; one
// column at a time is read back, so the summary needs one number per sample.
TSummary Summarise(const fs::path& scratch, std::size_t columns, std::uint64_t rows) {
    TSummary s;
    std::vector<double> column;
    column.reserve(rows);
    std::vector<double> row(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        column.clear();
        std::ifstream in(scratch, std::ios::binary);
        for (std::uint64_t r = 0; r < rows; ++r) {
            if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(columns * sizeof(double))))
                throw EInOutError("The study's scratch file " + scratch.string() + " could not be read back.");
            if (std::isfinite(row[c])) column.push_back(row[c]);
        }
        double sum = 0;
        for (double v : column) sum += v;
        std::sort(column.begin(), column.end());
        s.Mean.push_back(column.empty() ? NAN : sum / static_cast<double>(column.size()));
        s.P5.push_back(Percentile(column, 0.05));
        s.P50.push_back(Percentile(column, 0.5));
        s.P95.push_back(Percentile(column, 0.95));
        s.Min.push_back(column.empty() ? NAN : column.front());
        s.Max.push_back(column.empty() ? NAN : column.back());
        if (c != 0 || column.empty()) continue;
        // The total cost (the first column) in twenty equal bins.
        const int bins = column.front() == column.back() ? 1 : 20;
        s.BinWidth = (column.back() - column.front()) / bins;
        for (int b = 0; b < bins; ++b) s.Histogram.emplace_back(column.front() + b * s.BinWidth, 0);
        for (double v : column) {
            int b = s.BinWidth > 0 ? static_cast<int>((v - column.front()) / s.BinWidth) : 0;
            s.Histogram[std::clamp(b, 0, bins - 1)].second++;
        }
    }
    return s;
}

// The one-at-a-time sweep of one input: the base with only it changed.
struct TSweep {
    const TVariedInput* Input;
    std::vector<json> Values;
    std::vector<std::vector<double>> Results;  // per value; empty when the run failed
    std::vector<std::string> Failures;
    std::size_t Low = 0, High = 0;  // the values shown as low and high
};

std::string VaryText(const TVariedInput& in) {
    auto list = [&] {
        std::string text;
        for (const json& v : in.Values) text += (text.empty() ? "" : ", ") + ShownValue(v);
        return text;
    };
    switch (in.Kind) {
        case TVaryKind::Values: return "values " + list();
        case TVaryKind::Discrete: {
            std::string text;
            for (std::size_t i = 0; i < in.Values.size(); ++i)
                text += (text.empty() ? "" : ", ") + ShownValue(in.Values[i]) + " (weight " + FormatGeneral(in.Weights[i]) + ")";
            return "choices " + text;
        }
        case TVaryKind::Uniform: return "uniform from " + ShownNumber(in.Min) + " to " + ShownNumber(in.Max);
        case TVaryKind::Triangular:
            return "triangular from " + ShownNumber(in.Min) + " to " + ShownNumber(in.Max) + ", mode " + ShownNumber(in.Mode);
        case TVaryKind::Normal:
            return "normal, mean " + ShownNumber(in.Mean) + ", standard deviation " + ShownNumber(in.StdDev) +
                   ", truncated to " + ShownNumber(in.Min) +
                   (in.Max >= kMaxIntegerField ? std::string(" or more") : " to " + ShownNumber(in.Max));
    }
    return {};
}

class TStudyRunner {
public:
    TStudyRunner(const TStudy& study, const TStudyOptions& options, std::vector<const THeadlineSource*> sources)
        : FStudy(study), FOptions(options), FSources(std::move(sources)) {}

    TStudyOutcome Run();

private:
    void Work();
    TSampleRow Compute(std::uint64_t index, const fs::path& staging);
    void Write(const TSampleRow& row);
    std::vector<TSweep> Sweep();
    void WriteWorkbook(const std::vector<double>& base, const std::string& dataStatement, const TSummary& summary,
                       const std::vector<TSweep>& sweeps, const TStudyOutcome& outcome);
    bool Cancelled() const { return FOptions.Cancel && FOptions.Cancel->load(); }

    const TStudy& FStudy;
    const TStudyOptions& FOptions;
    std::vector<const THeadlineSource*> FSources;

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::uint64_t FNext = 0, FWritten = 0;
    int FActive = 0;
    bool FStop = false;
    std::string FWorkerError;
    std::map<std::uint64_t, TSampleRow> FReady;

    std::ofstream FCsv, FJsonl, FScratch;
    std::uint64_t FScratchRows = 0, FFailed = 0;
};

// Finished samples wait to be written in order; a worker runs at most this
// far ahead of the writer, so a slow sample never lets the others pile up.
constexpr std::uint64_t kAheadPerJob = 64;

void TStudyRunner::Work() {
    std::unique_ptr<TDataMod> database;
    try {
        database = std::make_unique<TDataMod>(FOptions.Database, FOptions.UserData);
    } catch (const std::exception& e) {
        std::lock_guard lock(FMutex);
        if (FWorkerError.empty()) FWorkerError = e.what();
        FStop = true;
        --FActive;
        FChanged.notify_all();
        return;
    }
    TDataModScope databaseScope(*database);
    fs::path staging;
    const std::uint64_t ahead = kAheadPerJob * static_cast<std::uint64_t>(FOptions.Jobs);
    while (true) {
        std::uint64_t index;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [&] { return FStop || Cancelled() || FNext >= FStudy.Samples || FNext < FWritten + ahead; });
            if (FStop || Cancelled() || FNext >= FStudy.Samples) break;
            index = FNext++;
        }
        TSampleRow row;
        try {
            if (FOptions.Workbooks && staging.empty()) staging = MakeWorkFolder(FOptions.OutDir / "workbooks", ".velta-study-");
            row = Compute(index, staging);
        } catch (const std::exception& e) {
            row.Index = index;
            row.Message = e.what();
        }
        std::lock_guard lock(FMutex);
        FReady.emplace(index, std::move(row));
        FChanged.notify_all();
    }
    std::error_code ignored;
    if (!staging.empty()) fs::remove_all(staging, ignored);
    std::lock_guard lock(FMutex);
    --FActive;
    FChanged.notify_all();
}

TSampleRow TStudyRunner::Compute(std::uint64_t index, const fs::path& staging) {
    TSampleRow row;
    row.Index = index;
    row.Inputs = FStudy.SampleValues(index);
    json description = FStudy.Base;
    for (std::size_t i = 0; i < row.Inputs.size(); ++i) SetField(description, FStudy.Inputs[i].Field, row.Inputs[i]);
    std::ostringstream messages;
    TCliInterface port(messages, {}, true);
    TUiScope portScope(port);
    try {
        const fs::path folder = FOptions.Workbooks ? FOptions.OutDir / "workbooks" : FOptions.OutDir;
        const std::unique_ptr<TCAnalysis> analysis = RunOne(description, folder, port);
        row.Results = Headlines(*analysis, FSources);
        if (FOptions.Workbooks) {
            // The sample's description stays beside its workbook, so the
            // planner can open or rerun that one analysis. The workbook is
            // the run just made, not a second one.
            char name[32];
            std::snprintf(name, sizeof name, "sample-%06llu", static_cast<unsigned long long>(index + 1));
            WriteFileAtomically(folder / (std::string(name) + ".json"), description.dump(2) + "\n");
            TJobOptions job;
            job.WorkbookName = name;
            job.StagingFolder = staging;
            WriteRunWorkbook(*analysis, folder, job);
            ThrowOnReportedErrors(port, "The workbook");
        }
        row.Ok = true;
    } catch (const std::exception& e) {
        row.Message = e.what();
        row.Results.clear();
    }
    return row;
}

void TStudyRunner::Write(const TSampleRow& row) {
    std::string line = std::to_string(row.Index + 1);
    json inputs = json::object();
    for (std::size_t i = 0; i < row.Inputs.size(); ++i) {
        line += "," + CsvField(ValueText(row.Inputs[i]));
        inputs[FStudy.Inputs[i].Field] = row.Inputs[i];
    }
    line += std::string(",") + (row.Ok ? "ok" : "failed") + "," + CsvField(row.Message);
    json results = json::object();
    for (std::size_t h = 0; h < FSources.size(); ++h) {
        const double v = row.Ok ? row.Results[h] : NAN;
        line += "," + (std::isfinite(v) ? CellNumberText(v) : std::string());
        results[FSources[h]->Headline.Key] = std::isfinite(v) ? json(v) : json(nullptr);
    }
    FCsv << line << "\r\n";
    json record{{"Sample", row.Index + 1},
                {"Inputs", inputs},
                {"Status", row.Ok ? "ok" : "failed"},
                {"Message", row.Message},
                {"Results", results}};
    FJsonl << record.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    if (row.Ok) {
        FScratch.write(reinterpret_cast<const char*>(row.Results.data()),
                       static_cast<std::streamsize>(row.Results.size() * sizeof(double)));
        ++FScratchRows;
    } else {
        ++FFailed;
    }
}

std::vector<TSweep> TStudyRunner::Sweep() {
    std::vector<TSweep> sweeps;
    for (const TVariedInput& input : FStudy.Inputs) {
        TSweep sweep{&input, input.SweepValues(), {}, {}};
        for (const json& value : sweep.Values) {
            json description = FStudy.Base;
            SetField(description, input.Field, value);
            std::ostringstream messages;
            TCliInterface port(messages, {}, true);
            TUiScope portScope(port);
            try {
                sweep.Results.push_back(Headlines(*RunOne(description, FOptions.OutDir, port), FSources));
                sweep.Failures.emplace_back();
            } catch (const std::exception& e) {
                sweep.Results.emplace_back();
                sweep.Failures.push_back(e.what());
            }
        }
        // A list of choices shows the two that move the total cost most.
        sweep.Low = 0, sweep.High = sweep.Values.size() - 1;
        if (input.IsChoice()) {
            for (std::size_t i = 0; i < sweep.Values.size(); ++i) {
                if (sweep.Results[i].empty()) continue;
                if (sweep.Results[sweep.Low].empty() || sweep.Results[i][0] < sweep.Results[sweep.Low][0]) sweep.Low = i;
                if (sweep.Results[sweep.High].empty() || sweep.Results[i][0] > sweep.Results[sweep.High][0]) sweep.High = i;
            }
        }
        sweeps.push_back(std::move(sweep));
    }
    return sweeps;
}

TStudyCell L(std::string text, TStyle style = TStyle::Plain) { return TStudyCell::Label(std::move(text), style); }
TStudyCell N(double v, TStyle style) { return TStudyCell::Value(v, style); }

void TStudyRunner::WriteWorkbook(const std::vector<double>& base, const std::string& dataStatement,
                                 const TSummary& summary, const std::vector<TSweep>& sweeps,
                                 const TStudyOutcome& outcome) {
    const bool grid = FStudy.Method == TStudyMethod::Grid;
    TStudySheet results{"Results", {}, {38, 16, 16, 16, 16, 16, 16, 16}, {}, {}, {}};
    auto& r = results.Rows;
    r.push_back({L("Study: " + FStudy.Name, TStyle::Title)});
    r.push_back({L("Base analysis"), L(FStudy.BaseFile.empty() ? FStudy.Base.value("Name", std::string("(inline)"))
                                                                : FStudy.BaseFile.filename().string())});
    r.push_back({L("Method"), L(grid ? "Grid: every combination of the listed values" : "Monte Carlo")});
    if (!grid) r.push_back({L("Seed"), N(static_cast<double>(FStudy.Seed), TStyle::Whole)});
    r.push_back({L("Samples requested"), N(static_cast<double>(FStudy.Samples), TStyle::Whole)});
    r.push_back({L("Samples run"), N(static_cast<double>(outcome.Done), TStyle::Whole)});
    r.push_back({L("Samples failed"), N(static_cast<double>(outcome.Failed), TStyle::Whole)});
    if (outcome.Cancelled) r.push_back({L("Cancelled: the figures cover the samples run before the cancel.")});
    r.push_back({L("Program version"), L("VELTA " + VeltaVersion())});
    r.push_back({L("Run date"), L(TodayText())});
    r.push_back({L(dataStatement, TStyle::Note)});
    results.Merges.push_back("A" + std::to_string(r.size()) + ":H" + std::to_string(r.size()));
    results.RowHeights.emplace_back(static_cast<int>(r.size()), 45);
    r.push_back({L("Percentiles interpolate between the sorted results of the samples that ran.")});
    r.push_back({});
    r.push_back({L("Result", TStyle::Heading), L("Base", TStyle::Heading), L("Mean", TStyle::Heading),
                 L("5th percentile", TStyle::Heading), L("Median", TStyle::Heading), L("95th percentile", TStyle::Heading),
                 L("Minimum", TStyle::Heading), L("Maximum", TStyle::Heading)});
    for (std::size_t h = 0; h < FSources.size(); ++h) {
        const TStyle s = FSources[h]->Style;
        std::vector<TStudyCell> row{L(FSources[h]->Headline.Label), N(base[h], s)};
        if (summary.Mean.empty()) row.push_back(L("no sample ran"));
        else
            for (const auto* column : {&summary.Mean, &summary.P5, &summary.P50, &summary.P95, &summary.Min, &summary.Max})
                row.push_back(N((*column)[h], s));
        r.push_back(row);
    }

    TStudySheet inputs{"Inputs", {}, {40, 70, 18, 18}, {}, {}, {}};
    inputs.Rows.push_back({L("Varied answers", TStyle::Title)});
    inputs.Rows.push_back({L("Field", TStyle::Heading), L("Varies as", TStyle::Heading), L("Low", TStyle::Heading),
                           L("High", TStyle::Heading)});
    for (const TSweep& sweep : sweeps)
        inputs.Rows.push_back({L(sweep.Input->Field), L(VaryText(*sweep.Input)), L(ShownValue(sweep.Values[sweep.Low])),
                               L(ShownValue(sweep.Values[sweep.High]))});

    // The tornado: the total cost with one answer at its low and at its
    // high end and every other as in the base, widest swing first.
    TStudySheet tornado{"Tornado", {}, {44, 14, 14, 18, 18, 18, 18, 18}, {}, {}, {}};
    auto& t = tornado.Rows;
    t.push_back({L("What moves the total cost most: one answer at a time from the base", TStyle::Title)});
    t.push_back({L("Base total cost to the utility ($)"), N(base[0], TStyle::Money)});
    t.push_back({});
    t.push_back({L("Answer (low to high)", TStyle::Heading), L("Low", TStyle::Heading), L("High", TStyle::Heading),
                 L("Total cost at low", TStyle::Heading), L("Total cost at high", TStyle::Heading),
                 L("Change at low", TStyle::Heading), L("Change at high", TStyle::Heading), L("Swing", TStyle::Heading)});
    std::vector<const TSweep*> order;
    for (const TSweep& s : sweeps) order.push_back(&s);
    auto swing = [](const TSweep* s) {
        const auto& lo = s->Results[s->Low];
        const auto& hi = s->Results[s->High];
        return lo.empty() || hi.empty() ? -1.0 : std::fabs(hi[0] - lo[0]);
    };
    std::stable_sort(order.begin(), order.end(), [&](const TSweep* a, const TSweep* b) { return swing(a) > swing(b); });
    const int firstBar = static_cast<int>(t.size()) + 1;
    for (const TSweep* s : order) {
        const auto& lo = s->Results[s->Low];
        const auto& hi = s->Results[s->High];
        const double atLow = lo.empty() ? NAN : lo[0], atHigh = hi.empty() ? NAN : hi[0];
        t.push_back({L(s->Input->Field + " (" + ShownValue(s->Values[s->Low]) + " to " + ShownValue(s->Values[s->High]) + ")"),
                     L(ShownValue(s->Values[s->Low])), L(ShownValue(s->Values[s->High])), N(atLow, TStyle::Money),
                     N(atHigh, TStyle::Money), N(atLow - base[0], TStyle::Money), N(atHigh - base[0], TStyle::Money),
                     N(std::fabs(atHigh - atLow), TStyle::Money)});
    }
    const int lastBar = static_cast<int>(t.size());
    if (!order.empty()) {
        TStudyChart chart;
        chart.Horizontal = true;
        chart.Title = "Total cost to the utility: change from the base";
        chart.ValueAxisTitle = "Change from the base ($)";
        chart.FirstRow = firstBar, chart.LastRow = lastBar;
        chart.CategoryColumn = 0;
        chart.SeriesColumns = {5, 6};
        chart.SeriesNames = {"Change at low", "Change at high"};
        chart.FromColumn = 0, chart.FromRow = lastBar + 1;
        chart.ToColumn = 6, chart.ToRow = lastBar + 3 + std::max(14, 2 * static_cast<int>(order.size()));
        tornado.Charts.push_back(chart);
    }
    // Every headline result at each answer's low and high.
    int row = lastBar + 5 + std::max(14, 2 * static_cast<int>(order.size()));
    t.resize(static_cast<std::size_t>(row));
    t.push_back({L("Every result at each answer's low and high", TStyle::Heading)});
    t.push_back({L("Result / answer", TStyle::Heading), L("Low", TStyle::Heading), L("High", TStyle::Heading),
                 L("Result at low", TStyle::Heading), L("Result at high", TStyle::Heading), L("Base", TStyle::Heading)});
    for (std::size_t h = 0; h < FSources.size(); ++h) {
        t.push_back({L(FSources[h]->Headline.Label, TStyle::Heading)});
        for (const TSweep* s : order) {
            const auto& lo = s->Results[s->Low];
            const auto& hi = s->Results[s->High];
            std::vector<TStudyCell> line{L("  " + s->Input->Field), L(ShownValue(s->Values[s->Low])),
                                         L(ShownValue(s->Values[s->High])),
                                         lo.empty() ? L("failed: " + s->Failures[s->Low]) : N(lo[h], FSources[h]->Style),
                                         hi.empty() ? L("failed: " + s->Failures[s->High]) : N(hi[h], FSources[h]->Style),
                                         N(base[h], FSources[h]->Style)};
            t.push_back(line);
        }
    }

    TStudySheet histogram{"Histogram", {}, {22, 22, 34, 12}, {}, {}, {}};
    auto& g = histogram.Rows;
    g.push_back({L("Total cost to the utility over the samples", TStyle::Title)});
    g.push_back({});
    g.push_back({L("From ($)", TStyle::Heading), L("To ($)", TStyle::Heading), L("Bin", TStyle::Heading),
                 L("Samples", TStyle::Heading)});
    const int firstBin = static_cast<int>(g.size()) + 1;
    for (const auto& [start, count] : summary.Histogram) {
        const double end = start + summary.BinWidth;
        g.push_back({N(start, TStyle::Money), N(end, TStyle::Money),
                     L(FormatWhole(start) + " to " + FormatWhole(end)), N(static_cast<double>(count), TStyle::Whole)});
    }
    const int lastBin = static_cast<int>(g.size());
    if (!summary.Histogram.empty()) {
        TStudyChart chart;
        chart.Touching = true;
        chart.Title = "Total cost to the utility: samples per range";
        chart.CategoryAxisTitle = "Total cost to the utility ($)";
        chart.ValueAxisTitle = "Samples";
        chart.FirstRow = firstBin, chart.LastRow = lastBin;
        chart.CategoryColumn = 2;
        chart.SeriesColumns = {3};
        chart.SeriesNames = {"Samples"};
        chart.FromColumn = 5, chart.FromRow = 2, chart.ToColumn = 15, chart.ToRow = 26;
        histogram.Charts.push_back(chart);
    }
    WriteStudyWorkbook({results, inputs, tornado, histogram}, outcome.Workbook);
}

TStudyOutcome TStudyRunner::Run() {
    const auto start = std::chrono::steady_clock::now();
    TStudyOutcome outcome;
    fs::create_directories(FOptions.OutDir);
    if (FOptions.Workbooks) fs::create_directories(FOptions.OutDir / "workbooks");

    // The base must run: a study around an analysis that fails says nothing.
    std::vector<double> base;
    std::string dataStatement;
    {
        std::ostringstream messages;
        TCliInterface port(messages, {}, true);
        TUiScope portScope(port);
        std::unique_ptr<TCAnalysis> analysis = BuildAnalysis(FStudy.Base, FOptions.OutDir);
        ThrowOnReportedErrors(port, "Reading the base analysis");
        analysis->SetRunDate(TodayText());
        analysis->RunAnalysis();
        ThrowOnReportedErrors(port, "The base analysis");
        for (const THeadlineSource* s : FSources) base.push_back(s->Value(*analysis));
        dataStatement = IllustrativeDataStatement(ReferenceDataOf(*analysis));
    }

    outcome.SamplesCsv = FOptions.OutDir / "samples.csv";
    outcome.SamplesJsonl = FOptions.OutDir / "samples.jsonl";
    outcome.Workbook = FOptions.OutDir / "study.xlsx";
    // Written under a working name and renamed when complete: earlier
    // results stay whole until then.
    const fs::path csvPart = outcome.SamplesCsv.string() + ".partial";
    const fs::path jsonlPart = outcome.SamplesJsonl.string() + ".partial";
    const fs::path scratch = MakeWorkFolder(FOptions.OutDir, ".velta-study-") / "values.bin";
    struct TCleanUp {
        fs::path Folder;
        ~TCleanUp() {
            std::error_code ignored;
            fs::remove_all(Folder, ignored);
        }
    } cleanUp{scratch.parent_path()};
    FCsv.open(csvPart, std::ios::binary | std::ios::trunc);
    FJsonl.open(jsonlPart, std::ios::binary | std::ios::trunc);
    FScratch.open(scratch, std::ios::binary | std::ios::trunc);
    if (!FCsv || !FJsonl || !FScratch) throw EInOutError("Cannot write the samples into " + FOptions.OutDir.string());
    std::string header = "Sample";
    for (const TVariedInput& in : FStudy.Inputs) header += "," + CsvField(in.Field);
    header += ",Status,Message";
    for (const THeadlineSource* s : FSources) header += std::string(",") + s->Headline.Key;
    FCsv << header << "\r\n";

    const int jobs = static_cast<int>(std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(1, FOptions.Jobs)), 1, FStudy.Samples));
    FActive = jobs;
    std::vector<std::thread> workers;
    for (int i = 0; i < jobs; ++i) workers.emplace_back([this] { Work(); });
    {
        std::unique_lock lock(FMutex);
        while (true) {
            FChanged.wait(lock, [&] { return FReady.count(FWritten) || FActive == 0; });
            const auto found = FReady.find(FWritten);
            if (found == FReady.end()) break;
            TSampleRow row = std::move(found->second);
            FReady.erase(found);
            lock.unlock();
            Write(row);
            lock.lock();
            ++FWritten;
            FChanged.notify_all();
            if (FOptions.Progress) {
                lock.unlock();
                FOptions.Progress(FWritten, FStudy.Samples);
                lock.lock();
            }
        }
    }
    for (auto& w : workers) w.join();
    FCsv.close(), FJsonl.close(), FScratch.close();
    const bool written = FCsv && FJsonl && FScratch;
    if (!FWorkerError.empty() || !written) {
        // Earlier results stay; the half-written files do not.
        std::error_code ignored;
        fs::remove(csvPart, ignored);
        fs::remove(jsonlPart, ignored);
        if (!written) throw EInOutError("Cannot write the samples into " + FOptions.OutDir.string());
        throw Exception("A worker could not open the database: " + FWorkerError);
    }
    fs::rename(csvPart, outcome.SamplesCsv);
    fs::rename(jsonlPart, outcome.SamplesJsonl);

    outcome.Done = FWritten;
    outcome.Failed = FFailed;
    outcome.Cancelled = FWritten < FStudy.Samples;
    const TSummary summary = Summarise(scratch, FSources.size(), FScratchRows);
    const std::vector<TSweep> sweeps = Sweep();
    WriteWorkbook(base, dataStatement, summary, sweeps, outcome);
    outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

}  // namespace

std::vector<THeadline> HeadlinesFor(const json& description) {
    std::vector<THeadline> out;
    for (const THeadlineSource* s : SourcesFor(description)) out.push_back(s->Headline);
    return out;
}

TStudyOutcome RunStudy(const TStudy& study, const TStudyOptions& options) {
    TStudyRunner runner(study, options, SourcesFor(study.Base));
    return runner.Run();
}

}  // namespace velta::cli
