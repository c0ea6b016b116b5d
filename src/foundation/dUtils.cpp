#include "foundation/dUtils.h"

#include "foundation/PriceYear.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <utility>

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"

namespace velta {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

constexpr std::array<std::pair<const char*, const char*>, 58> kStates{{
    {"Alabama", "AL"},        {"Alaska", "AK"},         {"Arizona", "AZ"},        {"Arkansas", "AR"},
    {"California", "CA"},     {"Colorado", "CO"},       {"Connecticut", "CT"},    {"Delaware", "DE"},
    {"Florida", "FL"},        {"Georgia", "GA"},        {"Hawaii", "HI"},         {"Idaho", "ID"},
    {"Illinois", "IL"},       {"Indiana", "IN"},        {"Iowa", "IA"},           {"Kansas", "KS"},
    {"Kentucky", "KY"},       {"Louisiana", "LA"},      {"Maine", "ME"},          {"Maryland", "MD"},
    {"Massachusetts", "MA"},  {"Michigan", "MI"},       {"Minnesota", "MN"},      {"Mississippi", "MS"},
    {"Missouri", "MO"},       {"Montana", "MT"},        {"Nebraska", "NE"},       {"Nevada", "NV"},
    {"New Hampshire", "NH"},  {"New Jersey", "NJ"},     {"New Mexico", "NM"},     {"New York", "NY"},
    {"North Carolina", "NC"}, {"North Dakota", "ND"},   {"Ohio", "OH"},           {"Oklahoma", "OK"},
    {"Oregon", "OR"},         {"Pennsylvania", "PA"},   {"Rhode Island", "RI"},   {"South Carolina", "SC"},
    {"South Dakota", "SD"},   {"Tennessee", "TN"},      {"Texas", "TX"},          {"Utah", "UT"},
    {"Vermont", "VT"},        {"Virginia", "VA"},       {"Washington", "WA"},     {"West Virginia", "WV"},
    {"Wisconsin", "WI"},      {"Wyoming", "WY"},        {"District Of Columbia", "DC"},
    {"American Samoa", "AS"}, {"Guam", "GU"},           {"Northern Marianas", "NM"},
    {"Palau", "PL"},          {"Puerto Rico", "PR"},    {"Virgin Islands", "VI"}, {"Zenith", "ZZ"},
}};

}  // namespace

std::string StateAbbreviation(const std::string& stateName) {
    const std::string wanted = Upper(stateName);
    for (const auto& [name, code] : kStates)
        if (Upper(name) == wanted) return code;
    return "XX";
}

double PriceDeflator(int year, const std::string& /*category*/) {
    switch (year) {
        case 0: return 1.0;
        case 2002:
        case 2003: return 1.9548;
        case 2008: return 1.5061;
        case 2010: return 1.3407;
        case kPriceBaseYear: return 1.0;
        default: throw Exception("Unknown year for PriceDeflator: " + std::to_string(year));
    }
}

double RoundHalfEven(double x) {
    double whole = std::floor(x);
    double fraction = x - whole;
    if (fraction > 0.5) return whole + 1;
    if (fraction < 0.5) return whole;
    return std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
}

double RoundSignificant(double x) {
    if (x < 100) return RoundHalfEven(x);
    int digits = static_cast<int>(std::floor(std::log10(x))) + 1;
    // log10 can land a hair below an exact power of ten
    if (std::pow(10.0, digits) <= x) ++digits;
    if (std::pow(10.0, digits - 1) > x) --digits;
    const double unit = std::pow(10.0, digits - 2);
    return RoundHalfEven(x / unit) * unit;
}

double RoundToDecimals(double x, int decimals) {
    const double factor = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
    return std::trunc(x * factor + 0.5) / factor;
}

bool NearlyEqual(double a, double b) { return std::fabs(a - b) < 0.01; }

std::uint32_t ColorFromHexText(const std::string& hex) {
    auto byteAt = [&](std::size_t pos) -> std::uint32_t {
        if (hex.size() < pos + 2) throw EConvertError("'" + hex + "' is not a valid colour");
        std::uint32_t value = 0;
        for (std::size_t i = pos; i < pos + 2; ++i) {
            const char c = hex[i];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else throw EConvertError("'" + hex + "' is not a valid colour");
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    };
    return byteAt(0) + byteAt(2) * 256 + byteAt(4) * 65536;
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out = text;
    std::erase(out, '\r');
    return out;
}

std::string IndexOfText(const std::string& text, const TStringArray& list) {
    const std::string wanted = WithoutCarriageReturns(text);
    auto it = std::find(list.begin(), list.end(), wanted);
    if (it == list.end()) return "";
    return std::to_string(it - list.begin());
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::u32string Utf8ToCodePoints(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1F; len = 2; }
        else if ((c >> 4) == 0xE) { cp = c & 0x0F; len = 3; }
        else if ((c >> 3) == 0x1E) { cp = c & 0x07; len = 4; }
        else { out.push_back(U'\uFFFD'); ++i; continue; }
        if (i + len > text.size()) { out.push_back(U'\uFFFD'); break; }
        bool valid = true;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 0x2) { valid = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid) { out.push_back(U'\uFFFD'); ++i; continue; }
        i += len;
        out.push_back(cp);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : Utf8ToCodePoints(text)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

void WriteStreamText(const std::string& text, TStream& stream) {
    const std::u16string units = Utf8ToUtf16(text);
    if (units.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        throw Exception("Text too long to store.");
    const std::int32_t count = static_cast<std::int32_t>(units.size() * 2);
    stream.WriteValue(count);
    for (char16_t unit : units) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)};
        stream.Write(bytes, 2);
    }
}

std::string ReadStreamText(TStream& stream) {
    const auto count = stream.ReadValue<std::int32_t>();
    // A damaged file must not make us allocate what the stream cannot hold.
    if (count < 0 || count % 2 != 0 || static_cast<std::size_t>(count) > stream.Remaining())
        throw EInOutError("Damaged text in stream (byte count " + std::to_string(count) + ").");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    stream.Read(bytes.data(), bytes.size());
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return Utf16ToUtf8(units);
}

std::string ReadLastPath(const fs::path& folder) {
    const fs::path file = folder / "lastpath.txt";
    if (!fs::exists(file)) return "";
    std::ifstream in(file);
    if (!in) throw EInOutError("Cannot read " + file.string());
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || !fs::exists(fs::path(line))) return "";
    return line;
}

void WriteLastPath(const std::string& path, const fs::path& folder) {
    WriteFileAtomically(folder / "lastpath.txt", path + "\r\n");
}

fs::path DefaultAnalysesFolder(const fs::path& folder) {
    const std::string last = ReadLastPath(folder);
    if (!last.empty()) return fs::path(last).parent_path();
    return folder / "Analyses";
}

std::string RemoveAnalysisExtension(const std::string& name) {
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".kda") == 0) return name.substr(0, name.size() - 4);
    return name;
}

TGasSourceChoiceList GasSourceChoices(THazardousGasType gas) {
    const TStringArray all{"A 100-lb tank",       "A 150-lb tank",         "One 1-ton cylinder",
                           "Two 1-ton cylinders", "Three 1-ton cylinders", "A 90-ton rail car"};
    switch (gas) {
        case gtChlorine: return {all, 222};
        case gtAnhydrousAmmonia: return {{all[0], all[1]}, 74};
        case gtSO2: return {{all[0], all[1], all[2], all[3]}, 148};
        case gtO3: return {{all[0], all[1]}, -1};
    }
    throw Exception("Invalid HazardousGasType: " + std::to_string(static_cast<int>(gas)));
}

}  // namespace velta
