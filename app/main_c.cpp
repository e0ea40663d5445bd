// SPDX-License-Identifier: MIT
// logtable-c: the same table as a header for avr-gcc, "logarithm.h".
#include "logtable/c_header_writer.hpp"
#include "run.hpp"

namespace {
constexpr logtable::OutputFile output{"logarithm.h", logtable::write_c_header};
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return logtable::run(argc, argv, output); }
#else
int main(int argc, char** argv) { return logtable::run(argc, argv, output); }
#endif
