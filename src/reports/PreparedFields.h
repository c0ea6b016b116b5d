#pragma once
// Numbers and texts as the build's prepared template files write them: each
// number least significant byte first, whatever the machine, and each text
// after its length.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace velta {

inline void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) out += static_cast<char>(value >> (8 * b) & 0xFF);
}

inline void PutText(std::string& out, std::string_view text) {
    PutNumber(out, text.size(), 4);
    out.append(text);
}

// Reads what PutNumber and PutText wrote; a read past the end gives nothing,
// and the caller passes over the whole file.
class TFieldReader {
public:
    explicit TFieldReader(std::string_view data) : FData(data) {}
    std::optional<std::uint64_t> Number(int bytes) {
        if (FData.size() - FAt < static_cast<std::size_t>(bytes)) return std::nullopt;
        std::uint64_t value = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(&value, FData.data() + FAt, static_cast<std::size_t>(bytes));
#else
        for (int b = bytes - 1; b >= 0; --b) value = value << 8 | static_cast<unsigned char>(FData[FAt + b]);
#endif
        FAt += static_cast<std::size_t>(bytes);
        return value;
    }
    std::optional<std::string_view> Text() {
        const auto size = Number(4);
        if (!size || FData.size() - FAt < *size) return std::nullopt;
        const std::string_view text = FData.substr(FAt, *size);
        FAt += *size;
        return text;
    }
    bool AtEnd() const { return FAt == FData.size(); }

private:
    std::string_view FData;
    std::size_t FAt = 0;
};

}  // namespace velta
