#pragma once
// The package's shared string table: the template's entries, then the texts
// of the analysis, with the table's two counters kept right. The sheets look
// their texts up in SharedStringsList by index.
//
// The template's table is read once per version of its part and shared by
// every workbook: the texts of its entries, and its saved text cut where the
// counters and the new entries go. A workbook only makes the entries of its
// own texts and writes the part by putting the pieces together, without a
// document of its own.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reports/XMLFile.h"

namespace velta {

class TSharedStringsTemplate;

// The table's part in a package.
inline constexpr const char* kSharedStringsPart = "/xl/Sharedstrings.xml";

// The template's table as every workbook reads it, written down for the
// build's prepared parts (reports/PreparedTemplate.h); empty for a table
// that does not parse. A workbook reads it back instead of making it again
// when its part comes prepared.
std::string PreparedSharedStringsForm(const std::string& unchanged);

class TSharedStringsXML : public TXMLFile {
public:
    TSharedStringsXML();
    ~TSharedStringsXML() override;

    void ActivateXML();
    // Adds every text of the list in order, then re-reads the table.
    void AddStrings(const std::vector<std::string>& texts);
    void ReloadList();
    void AddToTable(const std::string& text);
    void ReadCounts();
    void WriteCounts();
    // count: cells that use the table; uniqueCount: its entries.
    void SetCounts(int count, int uniqueCount) {
        FCount = count;
        FUniqueCount = uniqueCount;
        WriteCounts();
    }
    // Saves the table as its part, into the package or the work folder;
    // nothing when a root or the name is missing or nothing was activated.
    void WriteFile();

    const std::vector<std::string>& SharedStringsList() const { return SLSharedStrings; }
    // The index of the first entry of SharedStringsList that equals the text
    // without its carriage returns (the table drops them), or -1 for none.
    int IndexOfText(std::string_view text) const;
    int Count() const { return FCount; }
    int UniqueCount() const { return FUniqueCount; }

private:
    std::shared_ptr<const TSharedStringsTemplate> FTemplate;
    std::vector<std::string> SLSharedStrings;
    // The entries appended to the template's, as saved, and how the list
    // reads each of them.
    std::string FAddedEntries;
    std::vector<std::string> FAddedTexts;
    // The appended part of SLSharedStrings by text (first index), as of the
    // last ReloadList.
    std::unordered_map<std::string_view, int> FAddedIndex;
    int FCount = 0;
    int FUniqueCount = 0;
    // The counters as the part holds them once WriteCounts has run.
    bool FCountsWritten = false;
    int FWrittenCount = 0;
    int FWrittenUniqueCount = 0;
};

}  // namespace velta
