// SPDX-License-Identifier: MIT
// logtable: the table as an assembler include file, "logarithm.txt".
#include "logtable/include_writer.hpp"
#include "run.hpp"

namespace {
constexpr logtable::OutputFile output{"logarithm.txt", logtable::write_include};
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return logtable::run(argc, argv, output); }
#else
int main(int argc, char** argv) { return logtable::run(argc, argv, output); }
#endif
