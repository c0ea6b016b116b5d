#pragma once
// Small shared functions without state of their own.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/ProgramPaths.h"
#include "foundation/dDefTypes.h"

namespace velta {

class TStream;

// Two-letter code of a state or territory name (case ignored); "XX" when the
// name is unknown or empty.
std::string StateAbbreviation(const std::string& stateName);

// Multiplier bringing a cost of the given dollar year to 2017 dollars. The
// category is kept for the caller's record only.
double PriceDeflator(int year, const std::string& category);

// Two significant figures from 100 up (halves to the even multiple); whole
// numbers below 100. The two-figure rule carries on beyond 10^8.
double RoundSignificant(double x);
double RoundToDecimals(double x, int decimals);
bool NearlyEqual(double a, double b);
// Half-to-even rounding to a whole number, the default rounding of the model.
double RoundHalfEven(double x);

std::uint32_t ColorFromHexText(const std::string& hex);
std::string IndexOfText(const std::string& text, const TStringArray& list);
// Line ends kept as line feeds only, the form texts are compared in.
std::string WithoutCarriageReturns(const std::string& text);
bool IsLetter(char c);

// The text primitive of the analysis file: a signed 32-bit byte count, then
// UTF-16LE code units. Texts are UTF-8 everywhere else.
void WriteStreamText(const std::string& text, TStream& stream);
std::string ReadStreamText(TStream& stream);
// Each malformed byte, or a sequence cut off at the end, becomes U+FFFD.
std::u32string Utf8ToCodePoints(const std::string& text);
void AppendUtf8(std::string& out, char32_t codePoint);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

std::string ReadLastPath(const std::filesystem::path& folder = WritableFolder());
void WriteLastPath(const std::string& path, const std::filesystem::path& folder = WritableFolder());
std::filesystem::path DefaultAnalysesFolder(const std::filesystem::path& folder = WritableFolder());
std::string RemoveAnalysisExtension(const std::string& name);

struct TGasSourceChoiceList {
    TStringArray Items;  // position = THazardousGasSource ordinal
    int ListHeight;      // pixels; -1 leaves the list's height as it is
};
TGasSourceChoiceList GasSourceChoices(THazardousGasType gas);

}  // namespace velta
