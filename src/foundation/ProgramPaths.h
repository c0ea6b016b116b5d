#pragma once
// Where the program's companion files live. Everything is found relative to
// the folder of the running executable (beside it in a build tree, in
// ../share/velta once installed); files the program writes (log.txt,
// lastpath.txt) go to the per-user data folder when that folder is not
// writable, as for a program installed system-wide.
#include <filesystem>

namespace velta {

std::filesystem::path ProgramFolder();
// $XDG_DATA_HOME/velta (default ~/.local/share/velta), created on demand: the
// planner's own data, whatever the program folder allows.
std::filesystem::path UserDataFolder();
// ProgramFolder() when writable, else UserDataFolder().
std::filesystem::path WritableFolder();
// Moves the writable files elsewhere for the whole process (tests running
// side by side must not share one lastpath.txt); an empty path undoes it.
void SetWritableFolder(const std::filesystem::path& folder);
// When a replaced file reaches the disk: at once, or when the caller flushes
// the whole file system (SyncFileSystemOf), as a batch does once for a group
// of workbooks rather than twice for each.
enum class TFlush { Now, ByCaller };
// The one way the programs replace a file: written to a new file beside the
// target, flushed to the disk, renamed over the target, and the folder's entry
// flushed too, so that a crash or a power cut leaves the old file or the new
// one, never a part. On any failure the target is untouched, the temporary
// file is removed and the EInOutError names the target. With
// TFlush::ByCaller nothing is flushed: readers still see the old file or the
// new one, but only after the caller's flush does a power cut spare it.
void WriteFileAtomically(const std::filesystem::path& target, const std::string& content,
                         TFlush flush = TFlush::Now);
// The same last steps for a file written elsewhere in the target's folder
// (one that grows as work finishes): flushed, renamed over the target, the
// folder flushed. The finished file stays where it was when this fails.
void CommitFileAtomically(const std::filesystem::path& finished, const std::filesystem::path& target);
// Appends to a file opened for appending, all or nothing as far as the
// program can tell; raises EInOutError naming file.
void AppendToFile(int fd, const std::string& content, const std::filesystem::path& file);
// Flushes a folder's entries (a rename or a new file in it) to the disk.
void SyncFolder(const std::filesystem::path& folder);
// Flushes everything written to the file system that holds the folder: the
// files and the folder entries of every TFlush::ByCaller write before it.
void SyncFileSystemOf(const std::filesystem::path& folder);
// Removes the temporary files WriteFileAtomically left in a folder when its
// process was killed mid-write (their process no longer runs); returns how
// many. Other files, however named, are left alone.
std::size_t RemoveAbandonedTemporaries(const std::filesystem::path& folder);
// For tests: every write through the functions above fails once this many
// bytes have been written since the call, as a full disk does; a negative
// count writes normally again.
void SetWriteFaultAfter(long long bytes);

}  // namespace velta
