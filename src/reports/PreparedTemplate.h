#pragma once
// The shipped workbook template's XML parts as a workbook reads them (parsed,
// saved again, a worksheet's rows cut out and each read for copying, the
// string table cut where a workbook's own entries and counters go), written
// by the build into the template folder. A one-shot run then need not parse
// the template, which was a fifth of its work. A part is taken from the file
// only when the part's own file holds exactly the bytes it was prepared
// from, so an edited or replaced template is read as before; a damaged,
// older or missing file is passed over.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velta {

class TTemplatePart;

// Inside the template folder.
inline constexpr const char* kPreparedPartsName = "prepared-parts.bin";

// Prepares the given XML parts of folder (names inside the package, with or
// without a leading separator) into folder/kPreparedPartsName, replacing it
// whole.
// Parts that do not parse are left out: a workbook reads and reports them.
// Returns how many parts were prepared.
int WritePreparedParts(const std::string& folder, const std::vector<std::string>& parts);

// The part as prepared when folder's prepared file holds it with exactly
// these bytes; null otherwise. The file is read once per folder.
std::shared_ptr<TTemplatePart> PreparedPart(const std::string& folder, const std::string& part,
                                            std::string_view bytes);

}  // namespace velta
