#!/usr/bin/env bash
# copy-sources.sh DEST: copies the source tree (tracked and new files, not
# ignored ones, so no build folders) into DEST, for builds that change sources.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
dest=$1
mkdir -p "$dest"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Deleted but still tracked files are skipped.
  (cd "$top" && git ls-files -z --cached --others --exclude-standard \
    | xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1"' _ {} \
    | tar --null -T - -cf -) | tar -xf - -C "$dest"
else
  (cd "$top" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$dest"
fi
