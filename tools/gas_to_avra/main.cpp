// SPDX-License-Identifier: MIT
// gas_to_avra: writes the avra form of a routine from its GNU-syntax
// source (translate.hpp says which constructs it takes).
//   gas_to_avra --name SHOWN --prefix P [--tiny TINY.asm] SOURCE.S OUTPUT.asm
// SHOWN is the source as the "generated from" line names it, P the prefix
// of local labels; TINY.asm, the form without a multiplier, is written
// when and only when the source chooses its form by __AVR_HAVE_MUL__.
// Exit status 0, 1 for a source it does not take or a file it cannot
// read or write (each said once on standard error), 2 for a bad command.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "translate.hpp"

namespace {

bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gas_to_avra: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        std::fprintf(stderr, "gas_to_avra: cannot read %s\n", path.c_str());
        return false;
    }
    text = content.str();
    return true;
}

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "gas_to_avra: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: gas_to_avra --name SHOWN --prefix P [--tiny TINY.asm] SOURCE.S OUTPUT.asm\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gas_to_avra::Options options;
    std::string tiny;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--name" && has_value) {
            options.source_name = argv[++i];
        } else if (arg == "--prefix" && has_value) {
            options.local_prefix = argv[++i];
        } else if (arg == "--tiny" && has_value) {
            tiny = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2 || options.source_name.empty() || options.local_prefix.empty()) {
        return usage();
    }
    options.output_name = std::filesystem::path(files[1]).filename().string();

    std::string source;
    if (!read_text(files[0], source)) {
        return 1;
    }
    const gas_to_avra::Translation t = gas_to_avra::translate(source, options);
    for (const gas_to_avra::Diagnostic& d : t.errors) {
        std::fprintf(stderr, "%s:%d: %s\n", files[0].c_str(), d.line, d.message.c_str());
    }
    if (!t.errors.empty()) {
        return 1;
    }
    if (t.without_mul.empty() != tiny.empty()) {
        std::fprintf(stderr, "%s: %s\n", files[0].c_str(),
                     tiny.empty() ? "chooses its form by __AVR_HAVE_MUL__: name the ATtiny form with --tiny"
                                  : "has no choice by __AVR_HAVE_MUL__, so no ATtiny form for --tiny");
        return 1;
    }
    if (!write_text(files[1], t.avra) || (!tiny.empty() && !write_text(tiny, t.without_mul))) {
        return 1;
    }
    return 0;
}
