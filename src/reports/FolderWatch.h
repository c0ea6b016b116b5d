#pragma once
// Tells, without a look at each file, whether any file under a folder may
// have changed since it was last read: a batch writes thousands of workbooks
// from one template of some fifty files, and a look at every file for every
// workbook cost more than a tenth of the workbook. The kernel reports every
// change in a watched folder; the folders above the watched one are watched
// for the one entry on the way down, so that the folder replaced or moved
// away as a whole is seen too.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>

namespace velta {

class TFolderWatch {
public:
    TFolderWatch() = default;
    ~TFolderWatch();
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    // A count that grows whenever anything watched may have changed (once
    // per look at the kernel's reports, however many changes they hold). A
    // file read while the count stood at n is current as long as it stands
    // at n and the file was watched before it was read.
    std::uint64_t Changes();

    // Watches what decides the file: every folder under root, down to the
    // file's, for any change, and each folder above root for the entry that
    // leads to it. A folder that does not exist ends the chain, its parent
    // watching for it to appear. False when the chain cannot be watched (no
    // watches left, no permission): only a look at the file can tell then.
    bool Watch(const std::filesystem::path& root, const std::filesystem::path& file);

private:
    struct TInterest {
        bool Any = false;
        std::set<std::string> Names;
    };
    enum class TFolderState { Watched, Missing, Unwatched };
    bool Open();
    TFolderState WatchFolder(const std::filesystem::path& folder, const std::string* onlyEntry);
    void ReadReports();

    int FFd = -2;  // -2: not opened yet; -1: no watching here
    std::uint64_t FChanges = 0;
    std::unordered_map<int, TInterest> FInterest;
    // Each folder's watch and the count it was made at: a change may have
    // put another folder at the same path, so each is watched again after one.
    struct TWatchedFolder {
        std::uint64_t At = 0;
        int Wd = -1;  // -1: the folder was missing
    };
    std::unordered_map<std::string, TWatchedFolder> FFolders;
};

}  // namespace velta
