#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format (clang-format 14,
# Debian's clang-format package). With --check, changes nothing and fails when
# a file is not formatted; the test command runs it that way.
#
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' files < <(find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${1:-}" = --check ]; then
  clang-format --dry-run -Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
