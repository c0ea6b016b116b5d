#include "foundation/ProgramPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "foundation/Exceptions.h"

namespace velta {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    // Installed, the programs sit in <prefix>/bin and their files in
    // <prefix>/share/velta; a build tree has them beside the binaries.
    const fs::path installed = exe.parent_path().parent_path() / "share" / "velta";
    if (fs::is_directory(installed, ec)) return installed;
    return exe.parent_path();
}

namespace {
std::mutex gOverrideMutex;
fs::path gOverride;
}  // namespace

void SetWritableFolder(const fs::path& folder) {
    std::lock_guard lock(gOverrideMutex);
    gOverride = folder;
}

fs::path WritableFolder() {
    {
        std::lock_guard lock(gOverrideMutex);
        if (!gOverride.empty()) return gOverride;
    }
    fs::path program = ProgramFolder();
    if (::access(program.c_str(), W_OK) == 0) return program;
    return UserDataFolder();
}

fs::path UserDataFolder() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    fs::path folder = base / "velta";
    fs::create_directories(folder);
    return folder;
}

namespace {

// Creates a new file beside the target under a short name of its own: a name
// made by lengthening the target's could pass the length limit of names, and
// one shared by two programs saving at once would let one spoil the other.
int CreateTemporaryBeside(const fs::path& target, fs::path& temp) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / (".velta-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::atomic<long long> gWriteBudget{-1};

// A write the test hook cuts short fails the way a full disk does.
ssize_t WriteSome(int fd, const char* data, std::size_t size) {
    long long budget = gWriteBudget.load();
    if (budget < 0) return ::write(fd, data, size);
    for (;;) {
        if (budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        const long long take = std::min<long long>(budget, static_cast<long long>(size));
        if (gWriteBudget.compare_exchange_weak(budget, budget - take)) return ::write(fd, data, static_cast<std::size_t>(take));
        if (budget < 0) return ::write(fd, data, size);
    }
}

bool WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = WriteSome(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

}  // namespace

std::size_t RemoveAbandonedTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The names CreateTemporaryBeside makes: .velta-<pid>-<n>.tmp
        const std::string name = it->path().filename().string();
        const std::string prefix = ".velta-", suffix = ".tmp";
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const auto dash = middle.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size() ||
            middle.find_first_not_of("0123456789-") != std::string::npos || middle.find('-', dash + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && fs::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

void SetWriteFaultAfter(long long bytes) { gWriteBudget.store(bytes < 0 ? -1 : bytes); }

namespace {
// Opens a folder for one flush: fsync flushes its entries, syncfs everything
// on its file system. failure begins the message of a flush that fails.
void FlushThroughFolder(const fs::path& folder, int (*flush)(int), const std::string& failure) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw EInOutError("Cannot open the folder " + folder.string() + ": " + std::strerror(errno));
    const bool flushed = flush(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!flushed) throw EInOutError(failure + folder.string() + ": " + std::strerror(error));
}
}  // namespace

void SyncFolder(const fs::path& folder) { FlushThroughFolder(folder, ::fsync, "Cannot flush the folder "); }

void SyncFileSystemOf(const fs::path& folder) {
    FlushThroughFolder(folder, ::syncfs, "Cannot flush the files in ");
}

void AppendToFile(int fd, const std::string& content, const fs::path& file) {
    if (!WriteAll(fd, content)) throw EInOutError("Cannot write file " + file.string() + ": " + std::strerror(errno));
}

void WriteFileAtomically(const fs::path& target, const std::string& content, TFlush flush) {
    fs::path temp;
    const int fd = CreateTemporaryBeside(target, temp);
    if (fd < 0) throw EInOutError("Cannot create a file beside " + target.string() + ": " + std::strerror(errno));
    // A full disk shows in write, sync or close; the target is left alone then.
    const bool written = WriteAll(fd, content) && (flush == TFlush::ByCaller || ::fsync(fd) == 0);
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (!written || !closed) {
        fs::remove(temp, ec);
        throw EInOutError("Cannot write file " + target.string() + ": " + std::strerror(written ? errno : error));
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw EInOutError("Cannot replace file " + target.string() + ": " + ec.message());
    }
    // Without this the rename itself may not survive a power cut.
    if (flush == TFlush::Now) SyncFolder(FolderOf(target));
}

void CommitFileAtomically(const fs::path& finished, const fs::path& target) {
    const int fd = ::open(finished.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EInOutError("Cannot open file " + finished.string() + ": " + std::strerror(errno));
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced) throw EInOutError("Cannot write file " + finished.string() + ": " + std::strerror(error));
    std::error_code ec;
    fs::rename(finished, target, ec);
    if (ec) throw EInOutError("Cannot replace file " + target.string() + ": " + ec.message());
    SyncFolder(FolderOf(target));
}

}  // namespace velta
