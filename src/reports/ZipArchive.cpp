#include "reports/ZipArchive.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/Exceptions.h"

namespace velta {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint16_t kVersionNeeded = 20;  // deflate
// Made on Unix, so that readers take the permission bits below.
constexpr std::uint16_t kVersionMadeBy = (3 << 8) | 20;
constexpr std::uint32_t kUnixFileMode = 0100644u << 16;
constexpr std::uint16_t kUtf8Names = 1 << 11;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// 1 January 1980, the earliest time a zip entry can carry. A part's time
// means nothing inside a workbook, and a fixed one gives the same analysis
// the same bytes.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint64_t kMaxField = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max();

void Put16(std::string& out, std::uint64_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, std::uint64_t v) {
    Put16(out, v & 0xffff);
    Put16(out, (v >> 16) & 0xffff);
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A compressor's tables are large: made afresh for every workbook of a
// batch, they came from fresh pages each time, and touching those cost more
// than the compression. One per thread lives as long as the thread.
struct TThreadCompressor {
    int Level = 0;
    libdeflate_compressor* Compressor = nullptr;
    std::string Buffer;  // an entry's compressed bytes, kept from entry to entry
    ~TThreadCompressor() {
        if (Compressor) libdeflate_free_compressor(Compressor);
    }
};

TThreadCompressor& ThreadCompressor(int level) {
    thread_local TThreadCompressor kept;
    if (kept.Compressor && kept.Level != level) {
        libdeflate_free_compressor(kept.Compressor);
        kept.Compressor = nullptr;
    }
    if (!kept.Compressor) {
        kept.Compressor = libdeflate_alloc_compressor(level);
        kept.Level = level;
    }
    return kept;
}

}  // namespace

TZipArchive::TZipArchive(int level, std::size_t expectedBytes) : FLevel(level) {
    if (level < 1 || level > 9) throw EInOutError("The zip compression level " + std::to_string(level) + " is not 1 to 9.");
    // Grown step by step, a buffer past malloc's mapping threshold is mapped
    // afresh and faulted in at every step.
    FBytes.reserve(expectedBytes);
}

TZipArchive::~TZipArchive() = default;

namespace {

// The entry compressed by this thread's compressor, valid until the thread
// compresses again.
std::string_view Deflated(int level, std::string_view name, std::string_view bytes) {
    TThreadCompressor& kept = ThreadCompressor(level);
    if (!kept.Compressor) throw EInOutError("The zip archive could not set up compression for " + Quoted(name) + ".");
    // Raw deflate: the zip headers carry the sizes and the CRC that a zlib
    // wrapper would repeat.
    const std::size_t bound = libdeflate_deflate_compress_bound(kept.Compressor, bytes.size());
    if (kept.Buffer.size() < bound) kept.Buffer.resize(bound);
    const std::size_t size =
        libdeflate_deflate_compress(kept.Compressor, bytes.data(), bytes.size(), kept.Buffer.data(), bound);
    // The bound leaves room for any input, so 0 (no room) is a fault.
    if (size == 0) throw EInOutError("The zip archive could not compress " + Quoted(name) + ".");
    return std::string_view(kept.Buffer).substr(0, size);
}

}  // namespace

void TZipArchive::CheckEntry(std::string_view name, std::size_t size) const {
    if (FFinished) throw EInOutError("The zip archive is finished; it cannot take " + Quoted(name) + ".");
    if (name.empty()) throw EInOutError("The zip archive cannot take an entry without a name.");
    if (name.size() > std::numeric_limits<std::uint16_t>::max())
        throw EInOutError("The zip archive cannot take an entry of a name that long.");
    if (FNames.count(name)) throw EInOutError("The zip archive has an entry " + Quoted(name) + " already.");
    if (FNames.size() >= kMaxEntries || size > kMaxField)
        throw EInOutError("The zip archive would be too large with " + Quoted(name) + ".");
}

void TZipArchive::Add(std::string_view name, std::string_view bytes, bool compress) {
    CheckEntry(name, bytes.size());
    const std::uint32_t crc = libdeflate_crc32(0, bytes.data(), bytes.size());
    std::string_view deflated;
    if (compress) deflated = Deflated(FLevel, name, bytes);
    // A part that deflate cannot shrink (a picture) goes in as it is.
    const bool stored = !compress || deflated.size() >= bytes.size();
    Append(name, crc, bytes.size(), stored, stored ? bytes : deflated);
}

void TZipArchive::Add(std::string_view name, std::string_view bytes, const TZipEntryData& data) {
    CheckEntry(name, bytes.size());
    if (data.Size != bytes.size())
        throw EInOutError("The zip archive was given data of another size for " + Quoted(name) + ".");
    Append(name, data.Crc, bytes.size(), !data.Deflated, data.Deflated ? std::string_view(data.Compressed) : bytes);
}

void TZipArchive::Add(std::string_view name, std::string_view bytes, std::size_t at, const TDeflatedStretch& stretch) {
    if (at > bytes.size() || bytes.substr(at, stretch.Raw.size()) != stretch.Raw) {
        Add(name, bytes, true);
        return;
    }
    CheckEntry(name, bytes.size());
    const std::uint32_t crc = libdeflate_crc32(0, bytes.data(), bytes.size());
    std::string data;
    // Stored blocks for what comes before: a header of three bits, padded
    // to the byte, then the length and its complement.
    for (std::size_t done = 0; done < at;) {
        const std::size_t length = std::min<std::size_t>(at - done, 0xffff);
        data += '\0';
        Put16(data, length);
        Put16(data, ~length & 0xffff);
        data.append(bytes.substr(done, length));
        done += length;
    }
    data += stretch.Compressed;
    // The rest ends the stream; a compressor of its own refers to nothing
    // before it, so it may start fresh here.
    data += Deflated(FLevel, name, bytes.substr(at + stretch.Raw.size()));
    const bool stored = data.size() >= bytes.size();
    Append(name, crc, bytes.size(), stored, stored ? bytes : std::string_view(data));
}

TDeflatedStretch TZipArchive::DeflateStretch(std::string_view raw, int level) {
    if (level < 1 || level > 9) throw EInOutError("The zip compression level " + std::to_string(level) + " is not 1 to 9.");
    TDeflatedStretch stretch;
    stretch.Raw = raw;
    z_stream stream{};
    // Raw deflate, as a zip entry holds it.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EInOutError("The zip archive could not set up compression.");
    std::string out(deflateBound(&stream, raw.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    int result = Z_OK;
    do {
        if (stream.total_out == out.size()) out.resize(out.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        // A sync flush ends on a byte with an empty stored block that is not
        // final: more blocks may follow.
        result = deflate(&stream, Z_SYNC_FLUSH);
    } while (result == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0));
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_OK && result != Z_BUF_ERROR) throw EInOutError("The zip archive could not compress a shared stretch.");
    stretch.Compressed = std::move(out);
    return stretch;
}

TZipEntryData TZipArchive::Prepare(std::string_view name, std::string_view bytes, int level) {
    if (level < 1 || level > 9) throw EInOutError("The zip compression level " + std::to_string(level) + " is not 1 to 9.");
    TZipEntryData data;
    data.Crc = libdeflate_crc32(0, bytes.data(), bytes.size());
    data.Size = bytes.size();
    const std::string_view deflated = Deflated(level, name, bytes);
    data.Deflated = deflated.size() < bytes.size();
    if (data.Deflated) data.Compressed = deflated;
    return data;
}

void TZipArchive::Append(std::string_view name, std::uint32_t crc, std::size_t size, bool stored,
                         std::string_view data) {
    const std::uint64_t offset = FBytes.size();
    if (offset + 30 + name.size() + data.size() > kMaxField)
        throw EInOutError("The zip archive would be too large with " + Quoted(name) + ".");

    auto common = [&](std::string& out) {
        Put16(out, kVersionNeeded);
        Put16(out, kUtf8Names);
        Put16(out, stored ? kStored : kDeflated);
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        Put32(out, data.size());
        Put32(out, size);
        Put16(out, name.size());
        Put16(out, 0);  // extra field
    };
    Put32(FBytes, kLocalHeader);
    common(FBytes);
    FBytes += name;
    FBytes += data;

    Put32(FDirectory, kCentralHeader);
    Put16(FDirectory, kVersionMadeBy);
    common(FDirectory);
    Put16(FDirectory, 0);  // comment
    Put16(FDirectory, 0);  // disk
    Put16(FDirectory, 0);  // internal attributes
    Put32(FDirectory, kUnixFileMode);
    Put32(FDirectory, offset);
    FDirectory += name;
    FNames.emplace(name);
}

std::string TZipArchive::Finish() {
    if (FFinished) throw EInOutError("The zip archive is finished already.");
    FFinished = true;
    const std::uint64_t directoryOffset = FBytes.size();
    if (directoryOffset + FDirectory.size() > kMaxField) throw EInOutError("The zip archive would be too large.");
    FBytes += FDirectory;
    Put32(FBytes, kEndOfDirectory);
    Put16(FBytes, 0);  // this disk
    Put16(FBytes, 0);  // the disk of the directory
    Put16(FBytes, FNames.size());
    Put16(FBytes, FNames.size());
    Put32(FBytes, FDirectory.size());
    Put32(FBytes, directoryOffset);
    Put16(FBytes, 0);  // comment
    FDirectory.clear();
    return std::move(FBytes);
}

}  // namespace velta
