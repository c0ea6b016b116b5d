#include "map/PlumePictureModule.h"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

#include "foundation/Exceptions.h"
#include "foundation/Log.h"

namespace velta {

namespace {

std::filesystem::path ProgramBinaryFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

void NoteToLog(const std::string& text) { TLog::LogNote(text); }

struct TLoadedModule {
    TDrawPlumePictureEntry Entry = nullptr;
    std::string Problem;
};

TLoadedModule LoadModule() {
    TLoadedModule loaded;
    std::string tried;
    for (const std::filesystem::path& candidate : PlumePictureModuleCandidates()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(candidate, ec)) {
            tried += (tried.empty() ? "" : ", ") + candidate.string();
            continue;
        }
        // Never unloaded: Qt's application object lives until the process ends.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            loaded.Problem = "The plume map module cannot be loaded: " + std::string(why ? why : candidate.string());
            return loaded;
        }
        loaded.Entry = reinterpret_cast<TDrawPlumePictureEntry>(::dlsym(handle, kDrawPlumePictureEntryName));
        if (!loaded.Entry)
            loaded.Problem = "The plume map module " + candidate.string() + " is of another version of the program.";
        return loaded;
    }
    loaded.Problem = std::string("The plume map module ") + kPlumePictureModuleName + " is missing; looked for " + tried +
                     ".";
    return loaded;
}

}  // namespace

std::vector<std::filesystem::path> PlumePictureModuleCandidates() {
    const std::filesystem::path bin = ProgramBinaryFolder();
    return {bin / kPlumePictureModuleName,
            (bin / VELTA_PLUME_MODULE_FROM_BIN / kPlumePictureModuleName).lexically_normal()};
}

std::string DrawPlumeJpegInModule(const TPlumeScene& scene, const TBoundaries* boundaries) {
    static std::once_flag once;
    static TLoadedModule module;
    std::call_once(once, [] { module = LoadModule(); });
    if (!module.Entry) throw Exception(module.Problem);
    std::string jpeg, error;
    if (!module.Entry(&scene, boundaries, &NoteToLog, &jpeg, &error))
        throw Exception(error.empty() ? std::string("The plume map could not be drawn.") : error);
    return jpeg;
}

}  // namespace velta
