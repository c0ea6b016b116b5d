#include "reports/XMLFile.h"

#include <cstring>
#include <system_error>

#include "foundation/Exceptions.h"
#include "foundation/ProgramPaths.h"
#include "foundation/UserInterface.h"
#include "reports/TemplateParts.h"

namespace velta {

namespace fs = std::filesystem;

namespace {
std::string WithLeadingSeparator(const std::string& part) {
    if (part.empty() || part[0] == '/' || part[0] == '\\') return part;
    return "/" + part;
}

}  // namespace

std::string_view TPackagePart::Bytes() const { return Template ? std::string_view(Template->Content()) : Text; }

std::string TXMLFile::PackageName(const std::string& part) {
    std::string name = part;
    for (char& c : name)
        if (c == '\\') c = '/';
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    return name;
}

std::string TXMLFile::Serialized() const { return SavedXmlText(FXMLDoc); }

void TXMLFile::Save(const std::string& part) {
    BeforeSave();
    std::string content = Serialized();
    if (FPackage) {
        FPackage->Put(PackageName(part), std::move(content));
        return;
    }
    const fs::path target = PartPath(NewRootDirectory, part);
    EnsureFolder(target.parent_path());
    WriteFileAtomically(target, content, TFlush::ByCaller);
}

bool HasLocalName(pugi::xml_node node, const char* name) {
    const char* full = node.name();
    const char* colon = std::strrchr(full, ':');
    return std::strcmp(colon ? colon + 1 : full, name) == 0;
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && HasLocalName(child, name)) return child;
    return {};
}

fs::path TXMLFile::PartPath(const std::string& root, const std::string& part) {
    std::string relative = part;
    for (char& c : relative)
        if (c == '\\') c = '/';
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    return fs::path(root) / relative;
}

void TXMLFile::EnsureFolder(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    if (ec) Ui().ShowMessage(TMessageKind::Error, ec.message() + ": " + folder.string());
}

void TXMLFile::TemplateDefect(const std::string& what) const {
    throw Exception("The workbook template is defective: part " + Filename + " " + what);
}

pugi::xml_node TXMLFile::RequiredChild(pugi::xml_node parent, const char* name) const {
    pugi::xml_node child = ChildByLocalName(parent, name);
    if (!child) TemplateDefect(std::string("has no element ") + name + ".");
    return child;
}

std::shared_ptr<const TTemplatePart> TXMLFile::LoadSharedTemplatePart() {
    Filename = WithLeadingSeparator(Filename);
    std::shared_ptr<const TTemplatePart> part = TemplatePart(ReportTemplate, Filename, true);
    if (!part) TemplateDefect("is missing (" + PartPath(ReportTemplate, Filename).string() + ").");
    if (!part->Result)
        TemplateDefect("cannot be read: " + std::string(part->Result.description()) + " at offset " +
                       std::to_string(part->Result.offset) + ".");
    if (!part->HasRoot) TemplateDefect("has no root element.");
    FLoaded = part;
    FLoadedName = Filename;
    return part;
}

void TXMLFile::LoadTemplatePart() {
    if (ReportTemplate.empty() || Filename.empty()) return;
    FXMLDoc.reset();
    FRootNode = {};
    const std::shared_ptr<const TTemplatePart> part = LoadSharedTemplatePart();
    // Parsing the saved text again costs less than copying the shared tree.
    const pugi::xml_parse_result result =
        FXMLDoc.load_buffer(part->Unchanged.data(), part->Unchanged.size(), kTemplateParseOptions);
    if (!result) TemplateDefect("cannot be read: " + std::string(result.description()) + ".");
    FRootNode = FXMLDoc.document_element();
    if (!FRootNode) TemplateDefect("has no root element.");
}

void TXMLFile::WriteFile() {
    if (NewRootDirectory.empty() || Filename.empty()) return;
    Filename = WithLeadingSeparator(Filename);
    const bool loaded = FLoaded && FLoadedName == Filename;
    if (!loaded && !TemplatePart(ReportTemplate, Filename, true)) return;
    Save(Filename);
}

void TXMLFile::WriteFile(const std::string& AFilename) {
    if (NewRootDirectory.empty() || AFilename.empty()) return;
    Filename = WithLeadingSeparator(AFilename);
    if (FPackage && !ReportTemplate.empty()) {
        // An unedited part goes in as the template's document saves it,
        // without a parse of its own.
        FPackage->PutTemplatePart(PackageName(Filename), LoadSharedTemplatePart());
        return;
    }
    LoadTemplatePart();
    Save(Filename);
}

void TXMLFile::myCopyFile(const std::string& AFilename) {
    if (NewRootDirectory.empty() || AFilename.empty()) return;
    const std::string part = WithLeadingSeparator(AFilename);
    if (FPackage) {
        if (auto bytes = TemplatePart(ReportTemplate, part, false)) FPackage->PutTemplatePart(PackageName(part), bytes);
        return;
    }
    const fs::path target = PartPath(NewRootDirectory, part);
    EnsureFolder(target.parent_path());
    std::error_code ec;
    fs::copy_file(PartPath(ReportTemplate, part), target, fs::copy_options::overwrite_existing, ec);
}

}  // namespace velta
