#include "reports/PreparedTemplate.h"

#include <libdeflate.h>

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
constexpr std::string_view kMark = "VELTA PREPARED TEMPLATE PARTS 4\n";
constexpr std::uint8_t kHasRoot = 1, kHasSheetData = 2;

// Tells a damaged file from a sound one: the library's CRC-32, made for
// that, checks the whole file in a small part of a part's parse.
std::uint64_t Checksum(std::string_view data) { return libdeflate_crc32(0, data.data(), data.size()); }

struct TPreparedEntry {
    std::string_view Bytes;  // the part's file as prepared
    std::uint8_t Flags = 0;
    std::string_view Unchanged;
    std::string_view WithoutRows;
    struct TRow {
        int Number;
        std::string_view Text, Form;
    };
    std::vector<TRow> Rows;
    std::string_view Form;
};

struct TPreparedFile {
    // Every view below points into it; not zeroed first, as a string
    // would be, since the file's bytes fill it at once.
    std::unique_ptr<char[]> Content;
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
        const auto text = in.Text(), form = in.Text();
        if (!number || !text || !form) return std::nullopt;
        entry.Rows.push_back({static_cast<int>(*number), *text, *form});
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
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    file->Content.reset(new char[size]);
    in.seekg(0);
    if (!in.read(file->Content.get(), static_cast<std::streamsize>(size))) return fail();
    const std::string_view content(file->Content.get(), size);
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
            PutText(entries, WritePreparedRow(text));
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
    std::unordered_map<int, std::string_view> rowForms;
    for (const auto& row : entry.Rows) {
        prepared->Rows.emplace(row.Number, row.Text);
        rowForms.emplace(row.Number, row.Form);
    }
    prepared->PreparedForm = entry.Form;
    if (prepared->HasSheetData) prepared->PreparedRows = std::make_shared<const TRowCache>(std::move(rowForms));
    return prepared;
}

}  // namespace velta
