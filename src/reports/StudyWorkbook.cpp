#include "reports/StudyWorkbook.h"

#include <cmath>
#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "foundation/Exceptions.h"
#include "foundation/NumberFormat.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Version.h"
#include "reports/ZipArchive.h"

namespace velta {

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kSheetDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char* kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using Node = pugi::xml_node;

std::string Text(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

Node Start(pugi::xml_document& doc, const char* root) {
    Node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    return doc.append_child(root);
}

Node Add(Node parent, const char* name, const char* val = nullptr) {
    Node n = parent.append_child(name);
    if (val) n.append_attribute("val") = val;
    return n;
}

Node AddVal(Node parent, const char* name, int val) {
    Node n = parent.append_child(name);
    n.append_attribute("val") = val;
    return n;
}

std::string Quoted(const std::string& sheet) {
    std::string out = "'";
    for (char c : sheet) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string Absolute(int column, int row) {
    std::string name = CellName(column, row);
    const std::size_t digits = name.find_first_of("0123456789");
    return "$" + name.substr(0, digits) + "$" + name.substr(digits);
}

std::string ColumnRange(const std::string& sheet, int column, int first, int last) {
    return Quoted(sheet) + "!" + Absolute(column, first) + ":" + Absolute(column, last);
}

std::string NumberText(double v) { return std::isfinite(v) ? CellNumberText(v) : std::string(); }

const TStudyCell* CellAt(const TStudySheet& sheet, int row, int column) {
    if (row < 1 || row > static_cast<int>(sheet.Rows.size())) return nullptr;
    const auto& cells = sheet.Rows[row - 1];
    return column < static_cast<int>(cells.size()) ? &cells[column] : nullptr;
}

std::string CellText(const TStudySheet& sheet, int row, int column) {
    const TStudyCell* cell = CellAt(sheet, row, column);
    if (!cell) return {};
    return cell->IsNumber ? NumberText(cell->Number) : cell->Text;
}

// ---- sheets ------------------------------------------------------------------

int StyleIndex(TStudyCell::TStyle style) { return static_cast<int>(style); }

std::string Styles() {
    pugi::xml_document doc;
    Node root = Start(doc, "styleSheet");
    root.append_attribute("xmlns") = kMain;
    Node formats = root.append_child("numFmts");
    formats.append_attribute("count") = 2;
    const std::pair<int, const char*> custom[] = {{164, "#,##0"}, {165, "#,##0.00"}};
    for (const auto& [id, code] : custom) {
        Node f = formats.append_child("numFmt");
        f.append_attribute("numFmtId") = id;
        f.append_attribute("formatCode") = code;
    }
    Node fonts = root.append_child("fonts");
    fonts.append_attribute("count") = 3;
    for (int i = 0; i < 3; ++i) {
        Node font = fonts.append_child("font");
        if (i > 0) font.append_child("b");
        Node size = font.append_child("sz");
        size.append_attribute("val") = i == 2 ? 14 : 11;
        font.append_child("name").append_attribute("val") = "Calibri";
    }
    Node fills = root.append_child("fills");
    fills.append_attribute("count") = 2;
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "none";
    fills.append_child("fill").append_child("patternFill").append_attribute("patternType") = "gray125";
    Node borders = root.append_child("borders");
    borders.append_attribute("count") = 1;
    borders.append_child("border");
    Node styleXfs = root.append_child("cellStyleXfs");
    styleXfs.append_attribute("count") = 1;
    styleXfs.append_child("xf").append_attribute("numFmtId") = 0;
    // In the order of TStudyCell::TStyle.
    const std::pair<int, int> xfs[] = {{0, 0}, {1, 0}, {2, 0}, {0, 164}, {0, 165}, {0, 1}, {0, 0}};
    Node cellXfs = root.append_child("cellXfs");
    cellXfs.append_attribute("count") = static_cast<int>(std::size(xfs));
    for (const auto& [font, format] : xfs) {
        Node xf = cellXfs.append_child("xf");
        xf.append_attribute("numFmtId") = format;
        xf.append_attribute("fontId") = font;
        xf.append_attribute("fillId") = 0;
        xf.append_attribute("borderId") = 0;
        xf.append_attribute("xfId") = 0;
        if (format) xf.append_attribute("applyNumberFormat") = 1;
        if (font) xf.append_attribute("applyFont") = 1;
    }
    Node named = root.append_child("cellStyles");
    named.append_attribute("count") = 1;
    Node normal = named.append_child("cellStyle");
    normal.append_attribute("name") = "Normal";
    normal.append_attribute("xfId") = 0;
    normal.append_attribute("builtinId") = 0;
    Node note = cellXfs.last_child();
    note.append_attribute("applyAlignment") = 1;
    Node alignment = note.append_child("alignment");
    alignment.append_attribute("wrapText") = 1;
    alignment.append_attribute("vertical") = "top";
    return Text(doc);
}

std::string SheetPart(const TStudySheet& sheet) {
    pugi::xml_document doc;
    Node root = Start(doc, "worksheet");
    root.append_attribute("xmlns") = kMain;
    root.append_attribute("xmlns:r") = kRel;
    // Printed one page wide: a study's sheet is read across, not in strips.
    root.append_child("sheetPr").append_child("pageSetUpPr").append_attribute("fitToPage") = 1;
    if (!sheet.ColumnWidths.empty()) {
        Node cols = root.append_child("cols");
        for (std::size_t i = 0; i < sheet.ColumnWidths.size(); ++i) {
            Node col = cols.append_child("col");
            col.append_attribute("min") = static_cast<int>(i + 1);
            col.append_attribute("max") = static_cast<int>(i + 1);
            col.append_attribute("width") = sheet.ColumnWidths[i];
            col.append_attribute("customWidth") = 1;
        }
    }
    Node data = root.append_child("sheetData");
    for (std::size_t r = 0; r < sheet.Rows.size(); ++r) {
        Node row = data.append_child("row");
        row.append_attribute("r") = static_cast<int>(r + 1);
        for (const auto& [number, height] : sheet.RowHeights)
            if (number == static_cast<int>(r + 1)) {
                row.append_attribute("ht") = height;
                row.append_attribute("customHeight") = 1;
            }
        for (std::size_t c = 0; c < sheet.Rows[r].size(); ++c) {
            const TStudyCell& cell = sheet.Rows[r][c];
            if (!cell.IsNumber && cell.Text.empty()) continue;
            Node x = row.append_child("c");
            x.append_attribute("r") = CellName(static_cast<int>(c), static_cast<int>(r + 1)).c_str();
            if (cell.Style != TStudyCell::TStyle::Plain) x.append_attribute("s") = StyleIndex(cell.Style);
            if (cell.IsNumber && std::isfinite(cell.Number)) {
                x.append_child("v").text().set(CellNumberText(cell.Number).c_str());
            } else {
                // A result that is not a number is said, not shown as 0.
                x.append_attribute("t") = "inlineStr";
                Node t = x.append_child("is").append_child("t");
                t.append_attribute("xml:space") = "preserve";
                t.text().set(cell.IsNumber ? "not a number" : cell.Text.c_str());
            }
        }
    }
    if (!sheet.Merges.empty()) {
        Node merges = root.append_child("mergeCells");
        merges.append_attribute("count") = static_cast<int>(sheet.Merges.size());
        for (const std::string& range : sheet.Merges) merges.append_child("mergeCell").append_attribute("ref") = range.c_str();
    }
    Node margins = root.append_child("pageMargins");
    for (const auto& [name, value] : {std::pair{"left", 0.7}, {"right", 0.7}, {"top", 0.75}, {"bottom", 0.75},
                                      {"header", 0.3}, {"footer", 0.3}})
        margins.append_attribute(name) = value;
    // Landscape, and one page wide, so each sheet prints readably.
    Node setup = root.append_child("pageSetup");
    setup.append_attribute("orientation") = "landscape";
    setup.append_attribute("fitToWidth") = 1;
    setup.append_attribute("fitToHeight") = 0;
    if (!sheet.Charts.empty()) root.append_child("drawing").append_attribute("r:id") = "rId1";
    return Text(doc);
}

// ---- charts ------------------------------------------------------------------

void StringCache(Node parent, const std::vector<std::string>& texts) {
    Node cache = parent.append_child("c:strCache");
    AddVal(cache, "c:ptCount", static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Node pt = cache.append_child("c:pt");
        pt.append_attribute("idx") = static_cast<int>(i);
        pt.append_child("c:v").text().set(texts[i].c_str());
    }
}

void RichTitle(Node parent, const std::string& text, int size) {
    Node title = parent.append_child("c:title");
    Node rich = title.append_child("c:tx").append_child("c:rich");
    rich.append_child("a:bodyPr");
    Node p = rich.append_child("a:p");
    Node props = p.append_child("a:pPr").append_child("a:defRPr");
    props.append_attribute("sz") = size;
    props.append_attribute("b") = 1;
    Node r = p.append_child("a:r");
    Node rPr = r.append_child("a:rPr");
    rPr.append_attribute("lang") = "en-US";
    rPr.append_attribute("sz") = size;
    rPr.append_attribute("b") = 1;
    r.append_child("a:t").text().set(text.c_str());
    AddVal(title, "c:overlay", 0);
}

void Fill(Node spPr, const char* colour) {
    spPr.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = colour;
}

void Axis(Node plot, bool category, bool horizontal, const std::string& title, bool touching) {
    Node ax = plot.append_child(category ? "c:catAx" : "c:valAx");
    AddVal(ax, "c:axId", category ? 1001 : 1002);
    Node scaling = ax.append_child("c:scaling");
    // A tornado lists its widest bar first, at the top.
    Add(scaling, "c:orientation", category && horizontal ? "maxMin" : "minMax");
    AddVal(ax, "c:delete", 0);
    Add(ax, "c:axPos", category ? (horizontal ? "l" : "b") : (horizontal ? "b" : "l"));
    if (!category) {
        Node grid = ax.append_child("c:majorGridlines").append_child("c:spPr").append_child("a:ln");
        grid.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = "D9D9D9";
    }
    if (!title.empty()) RichTitle(ax, title, 1000);
    Node format = ax.append_child("c:numFmt");
    format.append_attribute("formatCode") = category ? "General" : "#,##0";
    format.append_attribute("sourceLinked") = 0;
    Add(ax, "c:majorTickMark", "out");
    Add(ax, "c:minorTickMark", "none");
    // The tornado's names stay at the left edge, clear of bars that go left.
    Add(ax, "c:tickLblPos", category && horizontal ? "low" : "nextTo");
    AddVal(ax, "c:crossAx", category ? 1002 : 1001);
    Add(ax, "c:crosses", "autoZero");
    if (category) {
        AddVal(ax, "c:auto", 1);
        Add(ax, "c:lblAlgn", "ctr");
        AddVal(ax, "c:lblOffset", 100);
        if (touching) AddVal(ax, "c:noMultiLvlLbl", 0);
    } else {
        Add(ax, "c:crossBetween", "between");
    }
}

std::string ChartPart(const TStudySheet& sheet, const TStudyChart& chart) {
    static const char* const colours[] = {"2E75B6", "C55A11", "70AD47", "7F7F7F"};
    pugi::xml_document doc;
    Node root = Start(doc, "c:chartSpace");
    root.append_attribute("xmlns:c") = kChartNs;
    root.append_attribute("xmlns:a") = kDrawingNs;
    root.append_attribute("xmlns:r") = kRel;
    AddVal(root, "c:roundedCorners", 0);
    Node c = root.append_child("c:chart");
    RichTitle(c, chart.Title, 1200);
    AddVal(c, "c:autoTitleDeleted", 0);
    Node plot = c.append_child("c:plotArea");
    plot.append_child("c:layout");
    Node bar = plot.append_child("c:barChart");
    Add(bar, "c:barDir", chart.Horizontal ? "bar" : "col");
    Add(bar, "c:grouping", "clustered");
    AddVal(bar, "c:varyColors", 0);

    std::vector<std::string> categories;
    for (int r = chart.FirstRow; r <= chart.LastRow; ++r) categories.push_back(CellText(sheet, r, chart.CategoryColumn));
    for (std::size_t s = 0; s < chart.SeriesColumns.size(); ++s) {
        const int column = chart.SeriesColumns[s];
        Node ser = bar.append_child("c:ser");
        AddVal(ser, "c:idx", static_cast<int>(s));
        AddVal(ser, "c:order", static_cast<int>(s));
        Node tx = ser.append_child("c:tx").append_child("c:strRef");
        tx.append_child("c:f").text().set((Quoted(sheet.Name) + "!" + Absolute(column, chart.FirstRow - 1)).c_str());
        StringCache(tx, {s < chart.SeriesNames.size() ? chart.SeriesNames[s] : ""});
        Fill(ser.append_child("c:spPr"), colours[s % std::size(colours)]);
        AddVal(ser, "c:invertIfNegative", 0);
        Node cat = ser.append_child("c:cat").append_child("c:strRef");
        cat.append_child("c:f").text().set(ColumnRange(sheet.Name, chart.CategoryColumn, chart.FirstRow, chart.LastRow).c_str());
        StringCache(cat, categories);
        Node val = ser.append_child("c:val").append_child("c:numRef");
        val.append_child("c:f").text().set(ColumnRange(sheet.Name, column, chart.FirstRow, chart.LastRow).c_str());
        Node cache = val.append_child("c:numCache");
        cache.append_child("c:formatCode").text().set("General");
        AddVal(cache, "c:ptCount", chart.LastRow - chart.FirstRow + 1);
        for (int r = chart.FirstRow; r <= chart.LastRow; ++r) {
            const TStudyCell* cell = CellAt(sheet, r, column);
            if (!cell || !cell->IsNumber || !std::isfinite(cell->Number)) continue;
            Node pt = cache.append_child("c:pt");
            pt.append_attribute("idx") = r - chart.FirstRow;
            pt.append_child("c:v").text().set(CellNumberText(cell->Number).c_str());
        }
    }
    AddVal(bar, "c:gapWidth", chart.Touching ? 5 : 60);
    // The two halves of a tornado's bar lie on one line.
    if (chart.SeriesColumns.size() > 1) AddVal(bar, "c:overlap", 100);
    AddVal(bar, "c:axId", 1001);
    AddVal(bar, "c:axId", 1002);
    Axis(plot, true, chart.Horizontal, chart.CategoryAxisTitle, chart.Touching);
    Axis(plot, false, chart.Horizontal, chart.ValueAxisTitle, chart.Touching);
    if (chart.SeriesColumns.size() > 1) {
        Node legend = c.append_child("c:legend");
        Add(legend, "c:legendPos", "b");
        AddVal(legend, "c:overlay", 0);
    }
    AddVal(c, "c:plotVisOnly", 1);
    Add(c, "c:dispBlanksAs", "gap");
    return Text(doc);
}

std::string DrawingPart(const TStudySheet& sheet) {
    pugi::xml_document doc;
    Node root = Start(doc, "xdr:wsDr");
    root.append_attribute("xmlns:xdr") = kSheetDrawingNs;
    root.append_attribute("xmlns:a") = kDrawingNs;
    for (std::size_t i = 0; i < sheet.Charts.size(); ++i) {
        const TStudyChart& chart = sheet.Charts[i];
        Node anchor = root.append_child("xdr:twoCellAnchor");
        for (const auto& [name, column, row] : {std::tuple{"xdr:from", chart.FromColumn, chart.FromRow},
                                                std::tuple{"xdr:to", chart.ToColumn, chart.ToRow}}) {
            Node corner = anchor.append_child(name);
            corner.append_child("xdr:col").text().set(column);
            corner.append_child("xdr:colOff").text().set(0);
            corner.append_child("xdr:row").text().set(row);
            corner.append_child("xdr:rowOff").text().set(0);
        }
        Node frame = anchor.append_child("xdr:graphicFrame");
        frame.append_attribute("macro") = "";
        Node nv = frame.append_child("xdr:nvGraphicFramePr");
        Node props = nv.append_child("xdr:cNvPr");
        props.append_attribute("id") = static_cast<int>(i + 2);
        props.append_attribute("name") = ("Chart " + std::to_string(i + 1)).c_str();
        nv.append_child("xdr:cNvGraphicFramePr");
        Node xfrm = frame.append_child("xdr:xfrm");
        Node off = xfrm.append_child("a:off");
        off.append_attribute("x") = 0;
        off.append_attribute("y") = 0;
        Node ext = xfrm.append_child("a:ext");
        ext.append_attribute("cx") = 0;
        ext.append_attribute("cy") = 0;
        Node data = frame.append_child("a:graphic").append_child("a:graphicData");
        data.append_attribute("uri") = kChartNs;
        Node ref = data.append_child("c:chart");
        ref.append_attribute("xmlns:c") = kChartNs;
        ref.append_attribute("xmlns:r") = kRel;
        ref.append_attribute("r:id") = ("rId" + std::to_string(i + 1)).c_str();
        anchor.append_child("xdr:clientData");
    }
    return Text(doc);
}

std::string Relationships(const std::vector<std::pair<std::string, std::string>>& targets) {
    pugi::xml_document doc;
    Node root = Start(doc, "Relationships");
    root.append_attribute("xmlns") = kPackageRel;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Node r = root.append_child("Relationship");
        r.append_attribute("Id") = ("rId" + std::to_string(i + 1)).c_str();
        r.append_attribute("Type") = (targets[i].first.rfind("http", 0) == 0 ? targets[i].first
                                                                             : kRelBase + targets[i].first).c_str();
        r.append_attribute("Target") = targets[i].second.c_str();
    }
    return Text(doc);
}

std::string ContentTypes(const std::vector<std::string>& overrides) {
    pugi::xml_document doc;
    Node root = Start(doc, "Types");
    root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
    for (const auto& [ext, type] : {std::pair{"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                                    {"xml", "application/xml"}}) {
        Node d = root.append_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = type;
    }
    for (std::size_t i = 0; i + 1 < overrides.size(); i += 2) {
        Node o = root.append_child("Override");
        o.append_attribute("PartName") = overrides[i].c_str();
        o.append_attribute("ContentType") = overrides[i + 1].c_str();
    }
    return Text(doc);
}

std::string CoreProperties() {
    pugi::xml_document doc;
    Node root = Start(doc, "cp:coreProperties");
    root.append_attribute("xmlns:cp") = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
    root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
    root.append_child("dc:creator").text().set("VELTA");
    root.append_child("cp:version").text().set(VeltaVersion().c_str());
    return Text(doc);
}

// The study workbook is written once a study, so it takes the smallest
// archive.
constexpr int kStudyCompressionLevel = 9;

std::string Zip(const std::map<std::string, std::string>& parts) {
    TZipArchive archive(kStudyCompressionLevel);
    // The content types come first, as readers that sniff the package expect.
    const auto types = parts.find("[Content_Types].xml");
    if (types != parts.end()) archive.Add(types->first, types->second, true);
    for (auto part = parts.begin(); part != parts.end(); ++part)
        if (part != types) archive.Add(part->first, part->second, true);
    return archive.Finish();
}

}  // namespace

std::string CellName(int column, int row) {
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

void WriteStudyWorkbook(const std::vector<TStudySheet>& sheets, const std::filesystem::path& file) {
    std::map<std::string, std::string> parts;
    const std::string sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    std::vector<std::string> overrides{
        "/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
        "/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
        "/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"};

    pugi::xml_document workbook;
    Node root = Start(workbook, "workbook");
    root.append_attribute("xmlns") = kMain;
    root.append_attribute("xmlns:r") = kRel;
    Node list = root.append_child("sheets");
    std::vector<std::pair<std::string, std::string>> workbookRels;
    int chartNumber = 0, drawingNumber = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const TStudySheet& sheet = sheets[i];
        const std::string n = std::to_string(i + 1);
        Node s = list.append_child("sheet");
        s.append_attribute("name") = sheet.Name.c_str();
        s.append_attribute("sheetId") = static_cast<int>(i + 1);
        s.append_attribute("r:id") = ("rId" + n).c_str();
        workbookRels.emplace_back("worksheet", "worksheets/sheet" + n + ".xml");
        parts["xl/worksheets/sheet" + n + ".xml"] = SheetPart(sheet);
        overrides.insert(overrides.end(), {"/xl/worksheets/sheet" + n + ".xml", sheetType});
        if (sheet.Charts.empty()) continue;
        const std::string d = std::to_string(++drawingNumber);
        parts["xl/worksheets/_rels/sheet" + n + ".xml.rels"] = Relationships({{"drawing", "../drawings/drawing" + d + ".xml"}});
        parts["xl/drawings/drawing" + d + ".xml"] = DrawingPart(sheet);
        overrides.insert(overrides.end(), {"/xl/drawings/drawing" + d + ".xml",
                                           "application/vnd.openxmlformats-officedocument.drawing+xml"});
        std::vector<std::pair<std::string, std::string>> charts;
        for (const TStudyChart& chart : sheet.Charts) {
            const std::string c = std::to_string(++chartNumber);
            parts["xl/charts/chart" + c + ".xml"] = ChartPart(sheet, chart);
            overrides.insert(overrides.end(), {"/xl/charts/chart" + c + ".xml",
                                               "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"});
            charts.emplace_back("chart", "../charts/chart" + c + ".xml");
        }
        parts["xl/drawings/_rels/drawing" + d + ".xml.rels"] = Relationships(charts);
    }
    workbookRels.emplace_back("styles", "styles.xml");
    parts["xl/workbook.xml"] = Text(workbook);
    parts["xl/_rels/workbook.xml.rels"] = Relationships(workbookRels);
    parts["xl/styles.xml"] = Styles();
    parts["docProps/core.xml"] = CoreProperties();
    parts["_rels/.rels"] = Relationships(
        {{"officeDocument", "xl/workbook.xml"},
         {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", "docProps/core.xml"}});
    parts["[Content_Types].xml"] = ContentTypes(overrides);
    WriteFileAtomically(file, Zip(parts));
}

}  // namespace velta
