// Writes the template folder's prepared parts (reports/PreparedTemplate.h):
//   velta_prepare_template FOLDER
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "reports/PreparedTemplate.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velta_prepare_template FOLDER\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    try {
        std::vector<std::string> parts;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || !(name.ends_with(".xml") || name.ends_with(".rels"))) continue;
            parts.push_back("/" + entry.path().lexically_relative(folder).generic_string());
        }
        std::sort(parts.begin(), parts.end());
        const int prepared = velta::WritePreparedParts(folder.string(), parts);
        if (prepared != static_cast<int>(parts.size())) {
            std::cerr << "velta_prepare_template: " << parts.size() - prepared << " parts do not parse\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "velta_prepare_template: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
