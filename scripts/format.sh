#!/usr/bin/env bash
# Applies the house style (.clang-format) to every C++ file of the project, in place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cpp-files.sh
tool=$(velmora_clang_format)
mapfile -t files < <(velmora_cpp_files)
printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$tool" -i --style=file
echo "formatted ${#files[@]} files with $("$tool" --version)"
