// SPDX-License-Identifier: MIT
// The Windows entry point takes the arguments as the wide strings the
// system holds, not through the ANSI code page, whose best-fit mapping
// would turn full-width digits into ASCII ones. Every character outside
// ASCII becomes a byte that is neither a digit, a sign nor white space, so
// the argument rules see what they see in the same text on other systems.
#include <string>
#include <vector>

#include "run.hpp"

namespace logtable {

int run(int argc, const wchar_t* const* argv, const OutputFile& output) {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        std::string arg;
        for (const wchar_t* c = argv[i]; *c != L'\0'; ++c) {
            arg += *c < 0x80 ? static_cast<char>(*c) : '\x80';
        }
        args.push_back(std::move(arg));
    }
    std::vector<const char*> narrow;
    narrow.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        narrow.push_back(arg.c_str());
    }
    narrow.push_back(nullptr);
    return run(argc, narrow.data(), output);
}

}  // namespace logtable
