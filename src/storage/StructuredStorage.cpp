#include "storage/StructuredStorage.h"

#include <filesystem>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/ProgramPaths.h"
#include "storage/CompoundFileReader.h"
#include "storage/CompoundFileWriter.h"

namespace velta {

namespace fs = std::filesystem;

namespace {

// Result codes of the storage calls, after the platform's own values.
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFileAlreadyExists = static_cast<std::int32_t>(0x80030050);
constexpr std::int32_t kFileNotFound = static_cast<std::int32_t>(0x80030002);

}  // namespace

// One storage level: streams and folders, each in the order made.
struct TStructuredStorage::TNode {
    std::vector<std::pair<std::string, std::unique_ptr<TMemoryStream>>> Streams;
    std::vector<std::pair<std::string, std::shared_ptr<TNode>>> Folders;

    TMemoryStream* Stream(const std::string& name) {
        for (auto& [n, s] : Streams)
            if (n == name) return s.get();
        return nullptr;
    }
    std::shared_ptr<TNode> Folder(const std::string& name) {
        for (auto& [n, f] : Folders)
            if (n == name) return f;
        return nullptr;
    }
    bool Has(const std::string& name) { return Stream(name) || Folder(name); }

    void CopyInto(TNode& dest) const {
        for (const auto& [name, stream] : Streams) {
            dest.Streams.emplace_back(name, std::make_unique<TMemoryStream>(stream->Bytes()));
        }
        for (const auto& [name, folder] : Folders) {
            auto copy = std::make_shared<TNode>();
            folder->CopyInto(*copy);
            dest.Folders.emplace_back(name, copy);
        }
    }

    // Folders come before their contents in the reader's list.
    static void Build(std::vector<TCompoundItem>& items, TNode& root) {
        std::vector<TNode*> folders(items.size(), nullptr);
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto& item = items[i];
            TNode& parent = item.Parent < 0 ? root : *folders[static_cast<std::size_t>(item.Parent)];
            if (item.IsFolder) {
                auto folder = std::make_shared<TNode>();
                folders[i] = folder.get();
                parent.Folders.emplace_back(item.Name, std::move(folder));
            } else {
                parent.Streams.emplace_back(item.Name, std::make_unique<TMemoryStream>(std::move(item.Bytes)));
            }
        }
    }

    void Write(TCompoundFileWriter& writer, int folder) const {
        for (const auto& [name, stream] : Streams) writer.AddStream(folder, name, stream->Bytes());
        for (const auto& [name, node] : Folders) node->Write(writer, writer.AddFolder(folder, name));
    }
};

TStructuredStorage::TStructuredStorage(TStorageFileMode sfMode)
    : fNode(std::make_shared<TNode>()), fSfMode(sfMode), fClosed(true) {}

TStructuredStorage::TStructuredStorage(TStorageFileMode sfMode, std::shared_ptr<TNode> node)
    : fNode(std::move(node)), fSfMode(sfMode), fClosed(true) {}

TStructuredStorage::TStructuredStorage(const std::string& filename, TStorageFileMode sfMode)
    : fNode(std::make_shared<TNode>()), fFilename(filename), fSfMode(sfMode) {
    if (sfMode == smCreateReadWrite) return;  // the file is made when closed
    fClosed = true;
    if (!fs::exists(filename)) throw Exception("FATAL ERROR: Unable to open file: " + filename + ".");
    // Files come from anyone: our own bounded reader, never the library's,
    // sees them first.
    std::vector<TCompoundItem> items;
    try {
        items = ReadCompoundFile(filename);
    } catch (const EInOutError& e) {
        throw Exception(std::string("FATAL ERROR: TStructuredStorage object could not be created. ") + e.what());
    }
    TNode::Build(items, *fNode);
}

TStructuredStorage::~TStructuredStorage() {
    try {
        Close();
    } catch (const std::exception&) {
    }
}

void TStructuredStorage::RequireWritable() const {
    if (fSfMode == smOpenReadOnly) throw Exception("ERROR: TStructuredStorage object was opened in ReadOnly mode.");
}

TMemoryStream* TStructuredStorage::CreateStream(const std::string& name) {
    RequireWritable();
    if (fNode->Has(name)) {
        fHR = kFileAlreadyExists;
        return nullptr;
    }
    fNode->Streams.emplace_back(name, std::make_unique<TMemoryStream>());
    fHR = kOk;
    return fNode->Streams.back().second.get();
}

TMemoryStream* TStructuredStorage::OpenStream(const std::string& name) {
    TMemoryStream* stream = fNode->Stream(name);
    if (!stream) {
        fHR = kFileNotFound;
        return nullptr;
    }
    stream->Seek(0);
    fHR = kOk;
    return stream;
}

TStructuredStorage* TStructuredStorage::CreateFolder(const std::string& name) {
    RequireWritable();
    if (fFolders.count(name) || fNode->Has(name)) {
        fHR = kFileAlreadyExists;
        return nullptr;
    }
    auto node = std::make_shared<TNode>();
    fNode->Folders.emplace_back(name, node);
    auto folder = std::unique_ptr<TStructuredStorage>(new TStructuredStorage(fSfMode, node));
    fHR = kOk;
    return (fFolders[name] = std::move(folder)).get();
}

TStructuredStorage* TStructuredStorage::OpenFolder(const std::string& name) {
    if (auto it = fFolders.find(name); it != fFolders.end()) return it->second.get();
    auto node = fNode->Folder(name);
    if (!node) {
        fHR = kFileNotFound;
        throw Exception("ERROR: TStructuredStorage object: Unable to open folder " + name);
    }
    auto folder = std::unique_ptr<TStructuredStorage>(new TStructuredStorage(fSfMode, node));
    fHR = kOk;
    return (fFolders[name] = std::move(folder)).get();
}

bool TStructuredStorage::CopyTo(TStructuredStorage& storageDest) const {
    if (storageDest.fSfMode == smOpenReadOnly) return false;
    fNode->CopyInto(*storageDest.fNode);
    return true;
}

bool TStructuredStorage::Commit() { return true; }

void TStructuredStorage::Close() {
    if (fClosed) return;
    fClosed = true;
    TCompoundFileWriter writer;
    fNode->Write(writer, TCompoundFileWriter::kRoot);
    WriteFileAtomically(fFilename, writer.File());
}

std::vector<std::string> TStructuredStorage::StreamNames() const {
    std::vector<std::string> names;
    for (const auto& [name, stream] : fNode->Streams) names.push_back(name);
    return names;
}

std::vector<std::string> TStructuredStorage::FolderNames() const {
    std::vector<std::string> names;
    for (const auto& [name, folder] : fNode->Folders) names.push_back(name);
    return names;
}

}  // namespace velta
