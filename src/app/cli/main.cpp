// velta-cli: the headless front of the core, for planners who script what-if
// studies and for machines without a display.
#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Args.h"
#include "CliInterface.h"
#include "Commands.h"
#include "Warmup.h"
#include "foundation/DataModule.h"
#include "foundation/Version.h"

namespace {

using namespace velta::cli;

using TCommand = int (*)(const TContext&, const std::vector<std::string>&);

TCommand FindCommand(const std::string& name) {
    const std::pair<const char*, TCommand> commands[] = {
        {"run", RunCommand},           {"new", NewCommand},         {"batch", BatchCommand},
        {"baseline", BaselineCommand}, {"refdata", RefDataCommand}, {"demo", DemoCommand},
        {"list", ListCommand},         {"schema", SchemaCommand},   {"describe", DescribeCommand},
        {"study", StudyCommand},
        {"store", StoreCommand}};
    for (const auto& [n, command] : commands)
        if (name == n) return command;
    return nullptr;
}

// One analysis touches about one and a half megabytes of heap for the
// first time, page by page: some 400 faults, about a tenth of the run,
// before the heap was made present at once. The map's drawing thread has
// a heap of its own, made present when it starts (TPlumeMapAhead): sharing
// this one, the two threads took turns at its lock, some 140 times a run.
void PrepareForOneAnalysis() {
    mallopt(M_ARENA_MAX, 2);
    MakeCodePresent();
    MakeHeapPresent(std::size_t{3} << 20, true);  // below the mapping threshold: from the heap
}

}  // namespace

int main(int argc, char** argv) {
    // Each workbook compresses with a deflate state of about 270 KB. Above
    // the default threshold every one was a fresh mapping, faulted in and
    // zeroed page by page, and freed memory went back to the system only to
    // be asked for again: together more than a third of a workbook's time.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Messages of code that runs outside any command's port.
    TCliInterface console(std::cerr);
    velta::TUiScope scope(console);
    std::vector<std::string> args(argv + 1, argv + argc);
    TContext context;
    context.Database = velta::TDataMod::DefaultDatabaseFile();
    try {
        // Options of the program itself come before the command.
        std::filesystem::path store;
        const std::pair<const char*, std::filesystem::path*> options[] = {
            {"--database", &context.Database}, {"--user-data", &context.UserData}, {"--store", &store}};
        for (bool found = true; found && !args.empty();) {
            found = false;
            for (const auto& [name, target] : options) {
                const std::string option = name;
                if (args[0] == option) {
                    if (args.size() < 2) throw EUsage(option + " needs a value");
                    *target = args[1];
                    args.erase(args.begin(), args.begin() + 2);
                    found = true;
                } else if (args[0].rfind(option + "=", 0) == 0) {
                    *target = args[0].substr(option.size() + 1);
                    args.erase(args.begin());
                    found = true;
                }
            }
        }
        context.Store = store.string();
        if (!args.empty() && args[0] == "--version") {
            std::cout << "velta-cli " << velta::VeltaVersion() << '\n';
            return kExitOk;
        }
        if (args.empty()) throw EUsage("missing command");
        if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
            if (args.size() < 2) {
                std::cout << UsageText();
                return kExitOk;
            }
            const std::string usage = CommandUsage(args[1]);
            if (usage.empty()) throw EUsage("unknown command \"" + args[1] + "\"");
            std::cout << usage;
            return kExitOk;
        }
        const TCommand command = FindCommand(args[0]);
        if (!command) throw EUsage("unknown command \"" + args[0] + "\"");
        // "--help" anywhere before a lone "--" asks for the command's usage.
        for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
            if (args[i] == "--help" || args[i] == "-h") {
                std::cout << CommandUsage(args[0]);
                return kExitOk;
            }
        if (context.UserData.empty()) context.UserData = velta::TDataMod::DefaultUserDataFile();
        if (command == RunCommand || command == NewCommand) PrepareForOneAnalysis();
        return command(context, std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const EUsage& e) {
        std::cerr << "velta-cli: " << e.what() << '\n' << UsageText();
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "velta-cli: " << e.what() << '\n';
        return kExitFailure;
    }
}
