#include "reports/PreparedTemplate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "foundation/Exceptions.h"
#include "foundation/ProgramPaths.h"
#include "reports/PreparedFields.h"
#include "reports/SharedStringsXML.h"
#include "reports/SheetRow.h"
#include "reports/TemplateParts.h"
#include "reports/XMLFile.h"

namespace velta {

namespace {

namespace fs = std::filesystem;

// The version is part of the mark: a file of another layout is passed over.
constexpr std::string_view kMark = "VELTA PREPARED TEMPLATE PARTS 2\n";
constexpr std::uint8_t kHasRoot = 1, kHasSheetData = 2;

// Tells a damaged file from a sound one; eight bytes at a time, so that
// checking the whole file costs a run less than a part's parse.
std::uint64_t Checksum(std::string_view data) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ data.size();
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data.data() + i, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        h = (h ^ word) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < data.size(); ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ull;
    return h;
}

struct TPreparedEntry {
    std::string_view Bytes;  // the part's file as prepared
    std::uint8_t Flags = 0;
    std::string_view Unchanged;
    std::string_view WithoutRows;
    std::vector<std::pair<int, std::string_view>> Rows;
    std::string_view Form;
};

struct TPreparedFile {
    std::string Content;  // every view below points into it
    std::unordered_map<std::string, TPreparedEntry> Parts;
};

std::optional<TPreparedEntry> ReadEntry(TFieldReader& in, std::string_view& name) {
    TPreparedEntry entry;
    const auto partName = in.Text(), bytes = in.Text();
    const auto flags = in.Number(1);
    const auto unchanged = in.Text(), withoutRows = in.Text();
    const auto rows = in.Number(4);
    if (!partName || !bytes || !flags || !unchanged || !withoutRows || !rows) return std::nullopt;
    name = *partName;
    entry.Bytes = *bytes;
    entry.Flags = static_cast<std::uint8_t>(*flags);
    entry.Unchanged = *unchanged;
    entry.WithoutRows = *withoutRows;
    for (std::uint64_t r = 0; r < *rows; ++r) {
        const auto number = in.Number(4);
        const auto text = in.Text();
        if (!number || !text) return std::nullopt;
        entry.Rows.emplace_back(static_cast<int>(*number), *text);
    }
    const auto form = in.Text();
    if (!form) return std::nullopt;
    entry.Form = *form;
    return entry;
}

// The folder's prepared file, or an empty one where it is missing, damaged
// or of another version.
std::shared_ptr<const TPreparedFile> LoadPreparedFile(const std::string& folder) {
    auto file = std::make_shared<TPreparedFile>();
    const auto fail = [&] {
        file->Parts.clear();
        return file;
    };
    std::ifstream in(fs::path(folder) / kPreparedPartsName, std::ios::binary | std::ios::ate);
    if (!in) return file;
    file->Content.resize(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    if (!in.read(file->Content.data(), static_cast<std::streamsize>(file->Content.size()))) return fail();
    const std::string_view content = file->Content;
    if (content.size() < kMark.size() + 8 || content.substr(0, kMark.size()) != kMark) return fail();
    const std::string_view body = content.substr(0, content.size() - 8);
    TFieldReader trailer(content.substr(body.size()));
    if (trailer.Number(8) != Checksum(body)) return fail();
    TFieldReader reader(body.substr(kMark.size()));
    const auto count = reader.Number(4);
    if (!count) return fail();
    for (std::uint64_t i = 0; i < *count; ++i) {
        std::string_view name;
        auto entry = ReadEntry(reader, name);
        if (!entry) return fail();
        file->Parts.emplace(std::string(name), std::move(*entry));
    }
    if (!reader.AtEnd()) return fail();
    return file;
}

}  // namespace

int WritePreparedParts(const std::string& folder, const std::vector<std::string>& parts) {
    std::string body(kMark);
    std::string entries;
    int prepared = 0;
    for (const std::string& name : parts) {
        const fs::path path = TXMLFile::PartPath(folder, name);
        std::ifstream in(path, std::ios::binary);
        if (!in) throw EInOutError("Cannot read the template part " + path.string() + ".");
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const auto part = ParseTemplatePart(bytes);
        if (!part->Result) continue;
        PutText(entries, TXMLFile::PackageName(name));
        PutText(entries, bytes);
        PutNumber(entries, (part->HasRoot ? kHasRoot : 0) | (part->HasSheetData ? kHasSheetData : 0), 1);
        PutText(entries, part->Unchanged);
        PutText(entries, part->WithoutRows);
        PutNumber(entries, part->Rows.size(), 4);
        for (const auto& [number, text] : part->Rows) {
            PutNumber(entries, static_cast<std::uint32_t>(number), 4);
            PutText(entries, text);
        }
        // The string table as a workbook reads it, which takes longer to
        // make than the part does to parse.
        const bool table = TXMLFile::PackageName(name) == TXMLFile::PackageName(kSharedStringsPart);
        PutText(entries, table ? PreparedSharedStringsForm(part->Unchanged) : std::string());
        ++prepared;
    }
    PutNumber(body, static_cast<std::uint64_t>(prepared), 4);
    body += entries;
    PutNumber(body, Checksum(body), 8);
    WriteFileAtomically(fs::path(folder) / kPreparedPartsName, body);
    return prepared;
}

std::shared_ptr<TTemplatePart> PreparedPart(const std::string& folder, const std::string& part,
                                            std::string_view bytes) {
    // Never destroyed, as the parts it serves.
    static std::mutex& guard = *new std::mutex;
    static auto& files = *new std::map<std::string, std::shared_ptr<const TPreparedFile>>;
    std::shared_ptr<const TPreparedFile> file;
    {
        std::lock_guard<std::mutex> lock(guard);
        std::shared_ptr<const TPreparedFile>& held = files[folder];
        if (!held) held = LoadPreparedFile(folder);
        file = held;
    }
    const auto found = file->Parts.find(TXMLFile::PackageName(part));
    if (found == file->Parts.end() || found->second.Bytes != bytes) return nullptr;
    const TPreparedEntry& entry = found->second;
    auto prepared = std::make_shared<TTemplatePart>();
    prepared->IsXml = true;
    prepared->Result.status = pugi::status_ok;
    prepared->Result.offset = 0;
    prepared->Result.encoding = pugi::encoding_utf8;
    prepared->HasRoot = entry.Flags & kHasRoot;
    prepared->Unchanged = entry.Unchanged;
    prepared->HasSheetData = entry.Flags & kHasSheetData;
    prepared->WithoutRows = entry.WithoutRows;
    for (const auto& [number, text] : entry.Rows) prepared->Rows.emplace(number, text);
    prepared->PreparedForm = entry.Form;
    if (prepared->HasSheetData) prepared->PreparedRows = std::make_shared<const TRowCache>();
    return prepared;
}

}  // namespace velta
