#include "reports/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace velta {

namespace fs = std::filesystem;

namespace {
// Every change of an entry or of the folder itself; opening and reading are
// no changes, so the program's own reads of the files report nothing.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderItself = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED | IN_Q_OVERFLOW;

// The path absolute and without "." or "..", and without a closing separator.
fs::path Plain(const fs::path& path) {
    std::error_code ec;
    fs::path plain = fs::absolute(path, ec).lexically_normal();
    if (ec) return {};
    if (!plain.has_filename() && plain.has_relative_path()) plain = plain.parent_path();
    return plain;
}

bool IsWithin(const fs::path& folder, const fs::path& root) {
    return std::mismatch(root.begin(), root.end(), folder.begin(), folder.end()).first == root.end();
}
}  // namespace

TFolderWatch::~TFolderWatch() {
    if (FFd >= 0) ::close(FFd);
}

bool TFolderWatch::Open() {
    if (FFd == -2) FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd < 0) FFd = -1;
    return FFd >= 0;
}

std::uint64_t TFolderWatch::Changes() {
    ReadReports();
    return FChanges;
}

void TFolderWatch::ReadReports() {
    if (FFd < 0) return;
    alignas(inotify_event) char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (const char* at = buffer; at < buffer + n;) {
            const auto* report = reinterpret_cast<const inotify_event*>(at);
            const auto interest = FInterest.find(report->wd);
            // A report of a watch forgotten, or of a lost report, is taken
            // as a change: the worst it costs is a look at every file.
            if (interest == FInterest.end() || (report->mask & kFolderItself) || interest->second.Any ||
                (report->len > 0 && interest->second.Names.count(report->name)))
                changed = true;
            if (report->mask & IN_IGNORED) FInterest.erase(report->wd);
            at += sizeof(inotify_event) + report->len;
        }
    }
    if (changed) ++FChanges;
}

TFolderWatch::TFolderState TFolderWatch::WatchFolder(const fs::path& folder, const std::string* onlyEntry) {
    const std::string key = folder.string();
    auto known = FFolders.find(key);
    if (known == FFolders.end() || known->second.At != FChanges) {
        const int wd = ::inotify_add_watch(FFd, key.c_str(), kChanges);
        if (wd < 0 && errno != ENOENT && errno != ENOTDIR) return TFolderState::Unwatched;
        // A missing folder is remembered too: its parent reports its coming.
        known = FFolders.insert_or_assign(key, TWatchedFolder{FChanges, wd}).first;
    }
    if (known->second.Wd < 0) return TFolderState::Missing;
    TInterest& interest = FInterest[known->second.Wd];
    if (onlyEntry)
        interest.Names.insert(*onlyEntry);
    else
        interest.Any = true;
    return TFolderState::Watched;
}

bool TFolderWatch::Watch(const fs::path& root, const fs::path& file) {
    if (!Open()) return false;
    const fs::path plainRoot = Plain(root), plainFile = Plain(file);
    if (plainRoot.empty() || plainFile.empty() || !plainFile.has_parent_path()) return false;
    fs::path folder = plainFile.root_path();
    const fs::path below = plainFile.parent_path().relative_path();
    for (auto step = below.begin();; ++step) {
        const bool within = IsWithin(folder, plainRoot);
        const std::string next = step == below.end() ? plainFile.filename().string() : step->string();
        switch (WatchFolder(folder, within ? nullptr : &next)) {
            case TFolderState::Watched:
                break;
            case TFolderState::Missing:
                // Its parent, watched already, reports it when it comes.
                return folder != plainFile.root_path();
            case TFolderState::Unwatched:
                return false;
        }
        if (step == below.end()) return true;
        folder /= *step;
    }
}

}  // namespace velta
