#include "core/datafile/Crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace talvane {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, MatchesZlibAndContinuesOverPieces) {
    // The check value of the standard, and zlib.crc32(b"The Talvane") computed apart.
    EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(Bytes("")), 0u);
    EXPECT_EQ(Crc32(Bytes("The Talvane")), 0x0745FBCDu);
    EXPECT_EQ(Crc32(Bytes("vane"), Crc32(Bytes("The Tal"))), Crc32(Bytes("The Talvane")));
}

}  // namespace
}  // namespace talvane
