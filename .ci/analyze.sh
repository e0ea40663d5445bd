#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis of the project's own code: clang-tidy (.clang-tidy, and
# firmware/.clang-tidy for the shipped C) and cppcheck
# (.cppcheck-suppressions). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-tidy reads the compile commands of the clang builds: ci-clang for
# the library and the driver, fuzz for the fuzz target.
cmake --preset ci-clang >/dev/null
cmake --preset fuzz >/dev/null
tidy() {
  local build=$1; shift
  # Only the findings: not the count of warnings in system headers.
  printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>&1 |
    { grep -v '^[0-9]* warnings\? generated\.$' || true; }
}
echo "clang-tidy: logtable/ model/ app/ fuzz/ tools/"
# The Windows sources need the Windows headers; the MinGW build compiles
# them with warnings as errors.
tidy build/ci-clang logtable/src/*.cpp model/src/*.cpp $(ls app/*.cpp | grep -v '_windows\.cpp$') tools/gas_to_avra/*.cpp tools/precise_constants/*.cpp tools/weighting_coefficients/*.cpp tools/error_certificate/*.cpp
tidy build/fuzz fuzz/*.cpp

# The shipped C (firmware/avr-gcc, and the example program of
# examples/avr-gcc) as C11 against a logarithm.h that logtable-c writes,
# with avr-libc's headers: for each part the tests run (the ATmega328P with
# its multiplier, the ATtiny4313 without), and with the host's 32-bit int,
# where a narrowing that the AVR's 16-bit int hides shows. Settings in
# firmware/.clang-tidy.
avr_libc=/usr/lib/avr/include
[[ -f $avr_libc/avr/io.h ]] || { echo "analyze.sh: no avr-libc headers in $avr_libc (Debian: avr-libc)" >&2; exit 1; }
cmake --build build/ci-clang --target logtable-c >/dev/null
header_dir=$(mktemp -d)
trap 'rm -rf "$header_dir"' EXIT
# The example program's levels are dB below full scale: db0 32768.
(cd "$header_dir" && "$OLDPWD/build/ci-clang/app/logtable-c" 32768 65535 >/dev/null)
# tidy_c "FLAGS" FILE...: clang-tidy on each file, compiled with FLAGS.
tidy_c() {
  local -a flags
  read -r -a flags <<<"$1"
  shift
  printf '%s\n' "$@" | xargs -P "$(nproc)" -I '{}' clang-tidy --config-file=firmware/.clang-tidy --quiet '{}' -- \
    -std=c11 "${flags[@]}" -isystem "$avr_libc" -I "$header_dir" -I firmware/avr-gcc 2>&1 |
    { grep -v '^[0-9]* warnings\? generated\.$' || true; }
}
echo "clang-tidy: firmware/avr-gcc/*.c examples/avr-gcc/app.c"
tidy_c "--target=avr -mmcu=atmega328p -D__AVR_HAVE_MUL__" firmware/avr-gcc/*.c examples/avr-gcc/app.c
tidy_c "--target=avr -mmcu=attiny4313" firmware/avr-gcc/*.c
tidy_c "-D__AVR_ATmega328P__ -D__AVR_HAVE_MUL__" firmware/avr-gcc/*.c examples/avr-gcc/app.c

# The portable C (firmware/c) as C99 against the same logarithm.h, with the
# host's headers and int, and for a 32-bit ARM core and a RISC-V one
# without a C library (clang's own stdint.h).
echo "clang-tidy: firmware/c/*.c"
tidy_portable() {
  local -a flags
  read -r -a flags <<<"$1"
  shift
  printf '%s\n' "$@" | xargs -P "$(nproc)" -I '{}' clang-tidy --config-file=firmware/.clang-tidy --quiet '{}' -- \
    -std=c99 "${flags[@]}" -I "$header_dir" -I firmware/c -I firmware/avr-gcc 2>&1 |
    { grep -v '^[0-9]* warnings\? generated\.$' || true; }
}
tidy_portable "" firmware/c/*.c
tidy_portable "--target=armv6m-none-eabi -ffreestanding" firmware/c/*.c
tidy_portable "--target=riscv32-unknown-elf -march=rv32imac -ffreestanding" firmware/c/*.c

# The models include the firmware's constants, which configuring ci-clang
# (above) writes into its build.
echo "cppcheck: logtable/ model/ app/ fuzz/ tools/"
cppcheck --std=c++17 --language=c++ --quiet \
  --enable=warning,style,performance,portability,information \
  --inline-suppr --suppressions-list=.cppcheck-suppressions --error-exitcode=1 \
  -I logtable/include -I model/include -I app -I build/ci-clang/model/generated -I firmware/c -I tools/gas_to_avra -I tools/precise_constants -I tools/weighting_coefficients -I tools/error_certificate \
  logtable model app fuzz tools/gas_to_avra tools/precise_constants tools/weighting_coefficients tools/error_certificate
echo "cppcheck: firmware/avr-gcc/ examples/avr-gcc/ (C, AVR int sizes)"
# The example program reads the ATmega328P's ADC and USART 0: that part only.
for part in __AVR_ATmega328P__ __AVR_ATtiny4313__; do
  sources=(firmware/avr-gcc)
  [[ $part == __AVR_ATmega328P__ ]] && sources+=(examples/avr-gcc)
  cppcheck --std=c11 --language=c --platform=avr8 --quiet \
    --enable=warning,style,performance,portability,information \
    --inline-suppr --suppress=missingIncludeSystem --error-exitcode=1 \
    -D"$part" -I "$header_dir" -I firmware/avr-gcc "${sources[@]}"
done
echo "cppcheck: firmware/c/ (C, 32-bit int)"
# The header's configuration for compilers other than avr-gcc, alone.
cppcheck --std=c99 --language=c --platform=unix32 --quiet -U__ASSEMBLER__ -U__AVR__ -D__STDC_VERSION__=199901L \
  --enable=warning,style,performance,portability,information \
  --inline-suppr --suppress=missingIncludeSystem --error-exitcode=1 \
  -I "$header_dir" -I firmware/c -I firmware/avr-gcc firmware/c
echo "static analysis: no findings"
