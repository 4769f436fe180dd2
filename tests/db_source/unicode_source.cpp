// carrelo-unicode-source SOURCE.mdb: writes a source whose texts hold
// characters that no 8-bit code page holds all of (tests/transfer's
// unicodeTexts), with the source password setting, for the comparison of
// what the Windows build reads through odbc32.dll.
#include <exception>
#include <iostream>

#include "tests/transfer/source_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: carrelo-unicode-source SOURCE.mdb\n";
        return 2;
    }
    try {
        carrelo::test::unicodeTexts().write(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "carrelo-unicode-source: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
