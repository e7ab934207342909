#!/usr/bin/env bash
# Checks that every C++ file of the project follows the house style (.clang-format) without changing any: prints
# the files that differ and fails when there are any. bash scripts/format.sh applies the style.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cpp-files.sh
tool=$(velmora_clang_format)
mapfile -t files < <(velmora_cpp_files)
rc=0
report=$("$tool" --dry-run --Werror --style=file "${files[@]}" 2>&1) || rc=$?
mapfile -t differ < <(grep -e '-Wclang-format-violations' <<<"$report" | cut -d: -f1 | sort -u)
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "${#differ[@]} of ${#files[@]} C++ files differ from .clang-format ($("$tool" --version)):" \
       "bash scripts/format.sh applies it" >&2
  exit 1
fi
if [ "$rc" -ne 0 ]; then
  # clang-format failed for another reason (a file it cannot read, a broken .clang-format).
  printf '%s\n' "$report" >&2
  exit "$rc"
fi
echo "all ${#files[@]} C++ files follow .clang-format"
