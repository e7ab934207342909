#!/usr/bin/env bash
# Checks the run-time library search path (RUNPATH or RPATH, read with readelf) of every program and shared library
# in a build folder: an empty entry means the current folder to the loader, and so does a relative one, so that a
# library placed in the folder a program is started from would be loaded. Entries must be absolute or start with
# $ORIGIN (the program's own folder). Lists each offending entry and fails when there is one.
#   bash scripts/check-runpath.sh <build folder>
set -euo pipefail
build=${1:?usage: check-runpath.sh <build folder>}
command -v readelf >/dev/null || { echo "readelf (binutils) is missing" >&2; exit 1; }
bad=0
checked=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  checked=$((checked + 1))
  paths=$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
  while IFS= read -r list; do
    [ -n "$list" ] || continue
    # The extra ":" keeps a trailing empty entry of the list as a field of its own.
    IFS=: read -r -a entries <<< "$list:"
    for entry in "${entries[@]}"; do
      case "$entry" in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *)
          echo "$file: run-time path [$list] has the entry '$entry'" >&2
          bad=1
          break
          ;;
      esac
    done
  done <<< "$paths"
done < <(find "$build" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
if [ "$bad" != 0 ]; then
  echo "binaries in $build look for libraries in the current folder" >&2
  exit 1
fi
echo "run-time paths of $checked binaries in $build: none relative to the current folder"
