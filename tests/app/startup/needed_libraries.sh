#!/usr/bin/env bash
# The client's executable, and every library it needs in turn, leave out what the modules loaded on first use bring:
# the web engine (with Quick, Qml, Positioning), playback and GStreamer. The executable itself also links none of the
# X libraries the audio/video module reads other applications' windows with (Qt's own libraries may map them).
set -euo pipefail
exe=$1
forbidden='Qt6WebEngine|Qt6Quick|Qt6Qml|Qt6Positioning|Qt6Multimedia|Qt6OpenGL|libgst'
needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no dynamic section read from $exe"; exit 1; }
closure=$(ldd "$exe" | awk '{print $1}')
own_forbidden='^(libX11|libxcb)\.so'
bad=$( (printf '%s\n%s\n' "$needed" "$closure" | grep -E "$forbidden"; printf '%s\n' "$needed" | grep -E "$own_forbidden") | sort -u || true)
if [ -n "$bad" ]; then
  echo "the executable needs libraries it should load on first use:"
  echo "$bad"
  exit 1
fi
echo "needed: $(echo $needed)"
