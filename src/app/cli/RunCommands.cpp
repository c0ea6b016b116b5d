// run and new: one analysis at a time, on the main thread.
#include <iostream>

#include "AnalysisJob.h"
#include "Args.h"
#include "CliInterface.h"
#include "Commands.h"
#include "foundation/DataModule.h"

namespace velta::cli {

namespace {

int Report(const TJobResult& result, bool asJson) {
    if (!result.Ok) {
        std::cerr << "velta-cli: " << result.Message << '\n';
        return kExitFailure;
    }
    if (!result.AnalysisFile.empty()) std::cerr << "saved " << result.AnalysisFile.string() << '\n';
    if (!result.WorkbookFile.empty()) std::cerr << "wrote " << result.WorkbookFile.string() << '\n';
    if (asJson && !result.Results.is_null()) std::cout << result.Results.dump(2) << '\n';
    else std::cout << result.Summary;
    return kExitOk;
}

int RunOne(const TContext& context, const std::filesystem::path& input, const TJobOptions& options, bool asJson) {
    TDataMod database(context.Database, context.UserData);
    UseTeamStoreForRuns(database, context);
    TDataModScope databaseScope(database);
    TCliInterface port(std::cerr);
    TUiScope portScope(port);
    TJobOptions oneShot = options;
    oneShot.MapHeapBytes = std::size_t{512} << 10;  // the drawing takes a few hundred kilobytes
    return Report(RunJob(input, oneShot, port), asJson);
}

}  // namespace

int RunCommand(const TContext& context, const std::vector<std::string>& words) {
    const TArgs args(words, {"json", "no-workbook"}, {"out"});
    args.ExpectPositional(1, 1, "FILE.kda or SPEC.json");
    TJobOptions options;
    options.OutDir = args.Option("out").value_or("");
    options.Workbook = !args.Flag("no-workbook");
    options.ResultsJson = args.Flag("json");
    return RunOne(context, args.Positional()[0], options, args.Flag("json"));
}

int NewCommand(const TContext& context, const std::vector<std::string>& words) {
    const TArgs args(words, {"run", "json", "no-workbook"}, {"out"});
    args.ExpectPositional(1, 1, "SPEC.json");
    const std::filesystem::path spec = args.Positional()[0];
    if (!IsDescription(spec)) throw EUsage("new takes a JSON description (SPEC.json)");
    const std::optional<std::string> out = args.Option("out");
    if (!out || out->empty()) throw EUsage("new needs --out DIR");
    if ((args.Flag("json") || args.Flag("no-workbook")) && !args.Flag("run"))
        throw EUsage("--json and --no-workbook go with --run");
    TJobOptions options;
    options.OutDir = *out;
    options.SaveAnalysis = true;
    options.Run = args.Flag("run");
    options.Workbook = !args.Flag("no-workbook");
    options.ResultsJson = args.Flag("json");
    return RunOne(context, spec, options, args.Flag("json"));
}

}  // namespace velta::cli
