#pragma once
// The workbook template's parts, read and parsed once per process and shared
// read-only by every workbook written (a batch's workers at the same time).
// A part is read again only when its file changes, so a template edited or
// replaced while the program runs is still the one a workbook is made from.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

namespace velta {

class TRowCache;

class TTemplatePart {
public:
    std::string Bytes;  // parts that are not XML: the file as stored

    // XML parts only. Nothing here changes once the part is shared, so any
    // number of threads may read it at once.
    bool IsXml = false;
    pugi::xml_parse_result Result;  // how the parse went
    bool HasRoot = false;           // the parse found a root element
    std::string Unchanged;          // the document as an unedited part is saved
    // Worksheets: the document with no rows in its sheetData, what a sheet
    // writer starts from, and the saved text of each template row by number
    // (the first of a number wins). A row is parsed for copying only when a
    // workbook first places it, and then once for all workbooks.
    bool HasSheetData = false;
    std::string WithoutRows;
    std::unordered_map<int, std::string> Rows;
    // The rows made ready to copy, each when first placed.
    std::shared_ptr<const TRowCache> PreparedRows;
    // A form a writer derives from the part, written down by the build
    // beside a prepared part; empty for none (see Derived).
    std::string PreparedForm;

    // The bytes a package holds of the part unedited.
    const std::string& Content() const { return IsXml ? Unchanged : Bytes; }

    // A form that a writer derives from the part (the string table's pieces,
    // the part deflated), made by the first workbook that asks and shared by
    // every later one. It lives as long as the part, so a changed file, read
    // into a new part, brings new forms. make runs at most once per key, and
    // a thread asking meanwhile waits for it; a make that throws leaves no
    // form behind.
    template <class T, class Make>
    std::shared_ptr<const T> Derived(const std::string& key, Make&& make) const {
        std::lock_guard<std::mutex> lock(FDerivedGuard);
        std::shared_ptr<const void>& form = FDerived[key];
        if (!form) form = std::make_shared<const T>(make());
        return std::static_pointer_cast<const T>(form);
    }

private:
    mutable std::mutex FDerivedGuard;
    mutable std::map<std::string, std::shared_ptr<const void>> FDerived;
};

// A workbook's view of the template. While one lives on a thread, that
// thread's lookups take the template's files as they stood when the view
// began and ask the kernel about changes no more: one question a workbook
// instead of one a part, and no workbook made of two versions of a part.
class TTemplateView {
public:
    TTemplateView();
    ~TTemplateView();
    TTemplateView(const TTemplateView&) = delete;
    TTemplateView& operator=(const TTemplateView&) = delete;
    std::uint64_t Changes() const { return FChanges; }
    // Tells this view from every other of the process.
    std::uint64_t Serial() const { return FSerial; }

private:
    std::uint64_t FChanges = 0;
    std::uint64_t FSerial = 0;
    const TTemplateView* FOuter = nullptr;
};

// The part of the template folder, or null when there is no such file.
// part: a name inside the package, with or without a leading separator.
std::shared_ptr<const TTemplatePart> TemplatePart(const std::string& folder, const std::string& part, bool xml);

// An XML part parsed from its file's bytes, as a lookup reads a part that is
// not prepared (PreparedTemplate.h).
std::shared_ptr<TTemplatePart> ParseTemplatePart(std::string_view bytes);

// A document, or one node of it, as a template part is saved: raw, UTF-8.
std::string SavedXmlText(const pugi::xml_document& doc);
std::string SavedXmlText(pugi::xml_node node);
// Character data escaped as that saver escapes it: '&', '<' and '>' as
// entities, a control character other than tab and line ends as two decimal
// digits ("&#01;"), quotes as they are. For text spliced into saved parts.
void AppendSavedText(std::string& out, std::string_view text);
// The one place where what occurs in a saved text, or npos when it occurs
// elsewhere too or not at all.
std::size_t OnlyOccurrence(const std::string& text, const std::string& what);

// The parser's options for every template part: keeps a text made only of
// spaces when it is an element's only content (a shared string " "), and
// the declaration with its standalone flag.
inline constexpr unsigned kTemplateParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

}  // namespace velta
