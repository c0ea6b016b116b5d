#pragma once
// One part of the workbook package, loaded from the template folder, edited
// and saved into the work folder. Part names are relative to both roots and
// begin with a separator ("/xl/worksheets/sheet1.xml").
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace velta {

class TTemplatePart;
struct TDeflatedStretch;

// One part of a package: its own text, or an unedited template part held
// by reference, which the zip takes in the form it compressed once for every
// workbook.
struct TPackagePart {
    std::string Text;
    std::shared_ptr<const TTemplatePart> Template;
    // A stretch of Text, from StretchAt, that is deflated already.
    std::shared_ptr<const TDeflatedStretch> Stretch;
    std::size_t StretchAt = 0;
    std::string_view Bytes() const;
};

// The parts of a package being written, held in memory until they are
// zipped: a report writes some forty small parts, and keeping them off the
// disk saves a file and a folder per part.
class TPackageParts {
public:
    // part: the name inside the package, without a leading separator.
    void Put(const std::string& part, std::string content) { FParts[part] = {std::move(content), nullptr, nullptr}; }
    void Put(const std::string& part, std::string content, std::shared_ptr<const TDeflatedStretch> stretch,
             std::size_t at) {
        FParts[part] = {std::move(content), nullptr, std::move(stretch), at};
    }
    // The template's part as it stands, neither copied nor edited.
    void PutTemplatePart(const std::string& part, std::shared_ptr<const TTemplatePart> source) {
        FParts[part] = {std::string(), std::move(source), nullptr};
    }
    const std::map<std::string, TPackagePart>& Parts() const { return FParts; }
    void Clear() { FParts.clear(); }

private:
    std::map<std::string, TPackagePart> FParts;
};

class TXMLFile {
public:
    TXMLFile() = default;
    virtual ~TXMLFile() = default;
    TXMLFile(const TXMLFile&) = delete;
    TXMLFile& operator=(const TXMLFile&) = delete;

    std::string Filename;          // the part
    std::string NewRootDirectory;  // the work folder
    std::string ReportTemplate;    // the template folder

    // Saves the document as this part of the work folder; nothing when a
    // root or the name is missing or the template has no such part.
    void WriteFile();
    // Copies an XML part through the document (it must parse).
    void WriteFile(const std::string& AFilename);
    // Copies a part byte for byte; a failed copy is not reported (only the
    // optional printer settings are copied this way).
    void myCopyFile(const std::string& AFilename);

    static void EnsureFolder(const std::filesystem::path& folder);
    // Joins a root and a part name whatever separators either carries.
    static std::filesystem::path PartPath(const std::string& root, const std::string& part);

    pugi::xml_node RootNode() const { return FRootNode; }

    // With a package set, parts are saved into it instead of under
    // NewRootDirectory.
    void SetPackage(TPackageParts* package) { FPackage = package; }
    // A part's name inside the package ("xl/worksheets/sheet1.xml").
    static std::string PackageName(const std::string& part);

protected:
    // Loads the template part into the document; a missing or malformed
    // part is a defective template and raises an error naming it.
    void LoadTemplatePart();
    // The shared, parsed template part, with the same checks.
    std::shared_ptr<const TTemplatePart> LoadSharedTemplatePart();
    // The error of a defective template, naming the part.
    [[noreturn]] void TemplateDefect(const std::string& what) const;
    pugi::xml_node RequiredChild(pugi::xml_node parent, const char* name) const;

    void Save(const std::string& part);
    // Last changes to the document before it is saved.
    virtual void BeforeSave() {}
    // The part's saved text: the document as it stands.
    virtual std::string Serialized() const;

    pugi::xml_document FXMLDoc;
    pugi::xml_node FRootNode;
    TPackageParts* FPackage = nullptr;

private:
    // The template part last loaded, and for which name: saving that part
    // needs no second look at its file.
    std::shared_ptr<const TTemplatePart> FLoaded;
    std::string FLoadedName;
};

// Compares an element's name without its namespace prefix ("xdr:row" is a
// "row"); the parser does not resolve prefixes.
bool HasLocalName(pugi::xml_node node, const char* name);
pugi::xml_node ChildByLocalName(pugi::xml_node parent, const char* name);

}  // namespace velta
