#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "foundation/dUtils.h"
#include "reports/PreparedTemplate.h"
#include "reports/SharedStringsXML.h"

namespace velta {
namespace {

using ::testing::ElementsAre;

const char* const kNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

std::string Table(const std::string& counts, const std::string& entries) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst )") + kNs + " " + counts + ">" +
           entries + "</sst>";
}

class SharedStringsTest : public ::testing::Test {
protected:
    void Load(const std::string& xml) {
        templ.Write("xl/Sharedstrings.xml", xml);
        table.ReportTemplate = templ.Str();
        table.NewRootDirectory = work.Str();
        table.ActivateXML();
    }
    test::TTempFolder templ, work;
    TSharedStringsXML table;
};

TEST_F(SharedStringsTest, ThreeEntriesAndFortyNewTextsGiveTheCounters) {
    Load(Table(R"(count="5" uniqueCount="3")", "<si><t>Riverine</t></si><si><t>Coastal</t></si><si><t>Mining</t></si>"));
    std::vector<std::string> texts{"Baseline North"};
    for (int i = 1; i < 40; ++i) texts.push_back("text " + std::to_string(i));
    texts.push_back("Coastal");  // already in the template: not added again
    table.AddStrings(texts);

    ASSERT_EQ(table.SharedStringsList().size(), 43u);
    EXPECT_EQ(table.SharedStringsList()[3], "Baseline North");
    EXPECT_EQ(table.Count(), 45);
    EXPECT_EQ(table.UniqueCount(), 43);
    table.WriteFile();
    const std::string saved = test::ReadFile(work.Path() / "xl/Sharedstrings.xml");
    EXPECT_NE(saved.find(R"(count="45" uniqueCount="43")"), std::string::npos) << saved.substr(0, 200);
}

TEST_F(SharedStringsTest, RichEntriesAreListedByFirstRunOrPlaceholder) {
    Load(Table(R"(count="3" uniqueCount="3")",
               "<si><t>plain</t></si>"
               "<si><r><rPr><b/></rPr><t>bold</t></r><r><rPr><i/></rPr><t>italic</t></r></si>"
               "<si><r><t>first run</t></r><r><rPr><b/></rPr><t>second</t></r></si>"));
    EXPECT_THAT(table.SharedStringsList(), ElementsAre("plain", "XXXXX", "first run"));
}

TEST_F(SharedStringsTest, EmptyAndRepeatedTextsAddNothingBeyondTheRule) {
    Load(Table(R"(count="1" uniqueCount="1")", R"(<si><t xml:space="preserve"></t></si>)"));
    // The list is re-read only at the end, so a text given twice in one
    // call is appended twice; lookups find the first.
    table.AddStrings({"", "Description", "Description", "two\r\nlines"});
    EXPECT_THAT(table.SharedStringsList(), ElementsAre("", "Description", "Description", "two\nlines"));
    EXPECT_EQ(table.UniqueCount(), 4);
}

TEST_F(SharedStringsTest, RichFirstEntryCannotBeCopied) {
    Load(Table(R"(count="1" uniqueCount="1")", "<si><r><t>a</t></r><r><t>b</t></r></si>"));
    table.AddStrings({"new"});
    EXPECT_EQ(table.SharedStringsList().size(), 1u);
    EXPECT_EQ(table.UniqueCount(), 1);
}

TEST_F(SharedStringsTest, CountersThatAreNoIntegersStopTheReport) {
    struct TCase {
        const char* Counts;
        const char* Message;
    } cases[] = {
        {R"(count="five" uniqueCount="1")", "Invalid FRootNode.Attributes[count]: five"},
        {R"(count="1" uniqueCount="")", "Invalid FRootNode.Attributes[uniquecount]: "},
        {R"(count="1" uniqueCount="2x")", "Invalid FRootNode.Attributes[uniquecount]: 2x"},
    };
    for (const TCase& c : cases) {
        TSharedStringsXML fresh;
        templ.Write("xl/Sharedstrings.xml", Table(c.Counts, "<si><t>a</t></si>"));
        fresh.ReportTemplate = templ.Str();
        fresh.ActivateXML();
        try {
            fresh.AddStrings({"x"});
            ADD_FAILURE() << c.Counts;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// What the table held as a document wrote for the same additions: each new
// entry a copy of the first, its text set, the counters set, the whole saved
// by the parser's own saver.
std::string SavedByTheParser(const std::string& xml, const std::vector<std::string>& added, int count) {
    struct TWriter : pugi::xml_writer {
        std::string Text;
        void write(const void* data, std::size_t size) override { Text.append(static_cast<const char*>(data), size); }
    } writer;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single));
    pugi::xml_node root = doc.document_element();
    int entries = 0;
    for (pugi::xml_node si : root.children("si")) ++entries, (void)si;
    for (const std::string& text : added) {
        pugi::xml_node entry = root.append_copy(root.child("si"));
        entry.child("t").text().set(text.c_str());
        ++entries;
    }
    root.attribute("count").set_value(count);
    root.attribute("uniqueCount").set_value(entries);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.Text;
}

// The table is written by joining pieces of the template's saved text, not
// by saving a document: the new entries, their escaping and the counters
// must come out as the document would have saved them, whatever the first
// entry looks like.
TEST_F(SharedStringsTest, SavedTableIsTheOneTheDocumentWouldSave) {
    const std::string zero("zero\0byte", 9);
    const std::vector<std::string> texts{"a & b", "<tag>", "x > y ]]>", "\"quoted\" and 'single'",
                                         "  leading and trailing  ", "tab\there", "bell\x07 and \x1f",
                                         "line\nbreak", "two\r\nlines", "caf\xc3\xa9", zero, "Riverine"};
    // Each text as it is saved and listed: carriage returns dropped, a text
    // already in the table not added, the saver stopping at a zero byte.
    const std::vector<std::string> added{"a & b", "<tag>", "x > y ]]>", "\"quoted\" and 'single'",
                                         "  leading and trailing  ", "tab\there", "bell\x07 and \x1f",
                                         "line\nbreak", "two\nlines", "caf\xc3\xa9", "zero"};
    const struct {
        const char* Name;
        std::string Xml;
        bool ListsRiverine;  // the template lists its "Riverine" entry so, and the text joins no more
        std::vector<std::string> ListedAs;  // how the list reads the added entries; empty: as their texts
    } cases[] = {
        {"as the shipped template starts",
         Table(R"(count="2" uniqueCount="2")", R"(<si><t xml:space="preserve"></t></si><si><t>Riverine &amp; more</t></si><si><t>Riverine</t></si>)"),
         true, {}},
        {"counters the other way round",
         R"(<?xml version="1.0"?><sst uniqueCount="1" count="9" )" + std::string(kNs) + "><si><t>Riverine</t></si></sst>", true, {}},
        {"a first entry of two elements",
         Table(R"(count="1" uniqueCount="1")", R"(<si><t>Riverine</t><phoneticPr fontId="1"/></si>)"), false,
         std::vector<std::string>(added.size() + 1, "XXXXX")},
        {"a first entry in CDATA",
         Table(R"(count="1" uniqueCount="1")", "<si><t><![CDATA[Riverine]]></t></si>"), true, {}},
    };
    // Each also from the table as the build prepares it, read back instead
    // of made from the part.
    for (const auto& c : cases) {
        for (const bool prepared : {false, true}) {
            SCOPED_TRACE(prepared ? "prepared" : "parsed");
            std::vector<std::string> joined = added;
            if (!c.ListsRiverine) joined.push_back("Riverine");
            TSharedStringsXML fresh;
            test::TTempFolder folder;
            folder.Write("xl/Sharedstrings.xml", c.Xml);
            if (prepared) ASSERT_EQ(WritePreparedParts(folder.Str(), {kSharedStringsPart}), 1);
            fresh.ReportTemplate = folder.Str();
            fresh.NewRootDirectory = folder.Str() + "/out";
            fresh.ActivateXML();
            const std::size_t own = fresh.SharedStringsList().size();
            fresh.AddStrings(texts);
            fresh.SetCounts(77, static_cast<int>(fresh.SharedStringsList().size()));
            fresh.WriteFile();
            EXPECT_EQ(test::ReadFile(folder.Path() / "out/xl/Sharedstrings.xml"), SavedByTheParser(c.Xml, joined, 77)) << c.Name;
            const std::vector<std::string> listed(fresh.SharedStringsList().begin() + own, fresh.SharedStringsList().end());
            EXPECT_EQ(listed, c.ListedAs.empty() ? joined : c.ListedAs) << c.Name;
        }
    }
}

TEST_F(SharedStringsTest, IndexOfTextIsTheFirstEntryOfTheList) {
    Load(Table(R"(count="2" uniqueCount="2")", "<si><t>Riverine</t></si><si><t>Coastal</t></si>"));
    table.AddStrings({"Description", "Description", "two\r\nlines", "Coastal"});
    const auto& list = table.SharedStringsList();
    for (const std::string text : {"Riverine", "Coastal", "Description", "two\nlines", "two\r\nlines", "absent", ""}) {
        const auto first = std::find(list.begin(), list.end(), WithoutCarriageReturns(text));
        EXPECT_EQ(table.IndexOfText(text), first == list.end() ? -1 : static_cast<int>(first - list.begin())) << text;
    }
    EXPECT_EQ(table.IndexOfText("Description"), 2);
}

}  // namespace
}  // namespace velta
