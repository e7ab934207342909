#!/usr/bin/env bash
# Lists the project's own C++ files (src, tests, tools, bench), one a line, relative to the top folder: the files
# the house style in .clang-format applies to. The tree holds no third-party or generated C++ files; build folders
# are left out. Sourced by format.sh and check-format.sh.
velmora_cpp_files() {
  local folders=(src tests tools bench)
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Tracked files and new ones not yet added (but not what .gitignore leaves out), that exist.
    git ls-files --cached --others --exclude-standard -- "${folders[@]}" | grep -E '\.(h|cpp)$' | sort -u |
      while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done
  else
    find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -not -path '*/build*/*' | sort
  fi
}

# The clang-format to use: CLANG_FORMAT, else the one on the path.
velmora_clang_format() {
  local tool=${CLANG_FORMAT:-clang-format}
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: install clang-format (bash scripts/install-deps.sh) or name it in CLANG_FORMAT" >&2
    return 1
  fi
  printf '%s\n' "$tool"
}
