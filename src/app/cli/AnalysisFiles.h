#pragma once
// The three steps of a run that live outside the engine: saving the analysis
// file, loading one, and writing the workbook. Each either does its work or
// raises; none pretends to have done it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ProgramPaths.h"

namespace velta {
class TCAnalysis;
}

namespace velta::cli {

// Writes Folder/Name.kda (Name without a trailing ".kda"); returns the path.
std::filesystem::path SaveAnalysisFile(TCAnalysis& analysis);

// A new analysis read from a saved file.
std::unique_ptr<TCAnalysis> LoadAnalysisFile(const std::filesystem::path& path);

// Writes folder/name.xlsx from a run analysis; returns the path. picture,
// when given, gives the plume map's bytes (see TxlsFile::FPicture).
std::filesystem::path WriteWorkbook(TCAnalysis& analysis, const std::filesystem::path& folder,
                                    const std::string& name, TFlush flush = TFlush::Now,
                                    std::function<std::string()> picture = {});

}  // namespace velta::cli
