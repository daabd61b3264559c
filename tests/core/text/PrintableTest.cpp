#include "core/text/Printable.h"

#include <gtest/gtest.h>

#include <string>

namespace talvane {
namespace {

TEST(Printable, EscapesControlsAndBytesThatAreNoUtf8AndNothingElse) {
    const struct {
        std::string Text;
        std::string Shown;
    } cases[] = {
        {"", ""},
        {"plain name.qel", "plain name.qel"},
        {" ~!\"\\{}", " ~!\"\\{}"},                              // printable ASCII stays
        {"\x1b[2J", "\\x1B[2J"},                                 // a terminal's escape sequence
        {std::string("a\0b", 3), "a\\x00b"},                     // a NUL inside the text
        {"line\r\nnext\t\x7f", "line\\x0D\\x0Anext\\x09\\x7F"},  // line ends, tab, DEL
        {"caf\xc3\xa9", "caf\xc3\xa9"},                              // UTF-8 text stays
        {"caf\xe9", "caf\\xE9"},                                  // Latin-1: no UTF-8
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},                                        // a C1 control in UTF-8
        {"Drug \xe2\x80\xaeX", "Drug \\xE2\\x80\\xAEX"},          // a right-to-left override
        {"\x9b"
         "31m\xff",
         "\\x9B31m\\xFF"},  // an 8-bit CSI, a byte that is no UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.Text), c.Shown) << c.Shown;
        // Escaping what is already escaped changes nothing more.
        EXPECT_EQ(Printable(Printable(c.Text)), c.Shown) << c.Shown;
    }
}

}  // namespace
}  // namespace talvane
