#!/usr/bin/env bash
# Every file that goes into LumivortexSetup.exe is a build dependency. Builds a
# copy of the tree (the installer only), changes each input on its own, builds
# again and checks that the executable changed and holds the new bytes. Also:
# the stand-ins and a maker's pair of modules build, a build with nothing
# changed does not relink, and a module replaced by a wrong file after a good
# build is refused by the next build.
# Usage: dependencies.sh CMAKE SOURCE_DIR WORK_DIR GENERATOR
set -u
cmake=$1 top=$2 work=$3 gen=$4
rm -rf "$work"
src=$work/src b=$work/b d=$work/in
mkdir -p "$d"
bash "$top/scripts/copy-sources.sh" "$src" || exit 1
exe=$b/LumivortexSetup.exe
log=$work/build.log
failed=0
n=0

fail() {
  echo "FAIL  $*"
  failed=1
}

configure() {
  "$cmake" -S "$src" -B "$b" -G "$gen" -DCMAKE_BUILD_TYPE=MinSizeRel -DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF \
    "$@" >"$log" 2>&1 || { sed 's/^/      | /' "$log"; echo "FAIL  configure $*"; exit 1; }
}

build() {
  "$cmake" --build "$b" --target LumivortexSetup -j1 >"$log" 2>&1
}

# holds FILE: the executable holds FILE's bytes whole.
holds() {
  python3 -c 'import sys; sys.exit(open(sys.argv[2], "rb").read() not in open(sys.argv[1], "rb").read())' "$exe" "$1"
}

# next_marker: a new 16-byte ASCII marker in $marker.
next_marker() {
  n=$((n + 1))
  marker=$(printf 'LVDEP-MARKER-%03d' $n)
}

# patch_middle FILE: writes $marker over the bytes in the middle of FILE (pixel
# data of a bitmap, image data of a cursor or icon), keeping its size.
patch_middle() {
  python3 - "$1" "$marker" <<'EOF'
import sys
path, marker = sys.argv[1], sys.argv[2].encode()
data = bytearray(open(path, 'rb').read())
at = len(data) // 2
data[at:at + len(marker)] = marker
open(path, 'wb').write(data)
EOF
}

# rebuilt WHAT: builds; the executable must differ from before and hold $marker.
rebuilt() {
  local before
  before=$(sha256sum <"$exe")
  if ! build; then
    fail "$1: the build failed"
    sed 's/^/      | /' "$log" | tail -20
  elif [ "$(sha256sum <"$exe")" = "$before" ]; then
    fail "$1 changed, the executable did not"
  elif ! grep -qaF -- "$marker" "$exe"; then
    fail "$1 changed, the executable changed but lacks the new bytes"
  else
    echo "ok    $1"
  fi
}

# refused WHAT MESSAGE: the build fails and prints MESSAGE.
refused() {
  if build; then
    fail "$1: the build succeeded"
  elif ! grep -qF -- "$2" "$log"; then
    fail "$1: the output lacks: $2"
    sed 's/^/      | /' "$log" | tail -20
  else
    echo "ok    $1: refused"
  fi
}

echo "== stand-ins"
configure -DLUMIVORTEX_PAYLOAD32= -DLUMIVORTEX_PAYLOAD64= -DLUMIVORTEX_PRESETS=
start=$(date +%s)
build || { sed 's/^/      | /' "$log" | tail -30; echo "FAIL  the first build"; exit 1; }
echo "      first build: $(($(date +%s) - start)) s"
if holds "$b/payload/standin32.8bf" && holds "$b/payload/standin64.8bf"; then
  echo "ok    the stand-ins build and are inside"
else
  fail "the stand-ins are not inside the executable"
fi

stamp=$(stat -c %y "$exe")
build
if [ "$(stat -c %y "$exe")" = "$stamp" ]; then
  echo "ok    nothing changed: not linked again"
else
  fail "a build with nothing changed made the executable again"
fi

next_marker
printf '__declspec(dllexport) const char LvDepMarker[] = "%s";\n' "$marker" >>"$src/payload/standin/plugin.c"
rebuilt "payload/standin/plugin.c"

next_marker
printf '2 RCDATA { "%s" }\n' "$marker" >>"$src/payload/standin/version.rc"
rebuilt "payload/standin/version.rc"

echo "== a maker's modules and presets"
printf '__declspec(dllexport) int PluginMain(void) { return 0; }\n' >"$d/module.c"
i686-w64-mingw32-gcc -shared -s -o "$d/plugin32.8bf" "$d/module.c" || exit 1
x86_64-w64-mingw32-gcc -shared -s -o "$d/plugin64.8bf" "$d/module.c" || exit 1
python3 -c 'import sys; open(sys.argv[1], "wb").write(bytes((i * 7 + 3) & 0xFF for i in range(768)))' "$d/sketches.bin"
configure -DLUMIVORTEX_PAYLOAD32="$d/plugin32.8bf" -DLUMIVORTEX_PAYLOAD64="$d/plugin64.8bf" \
  -DLUMIVORTEX_PRESETS="PRESETS__SKETCHES:BIN=$d/sketches.bin"
if build && holds "$d/plugin32.8bf" && holds "$d/plugin64.8bf" && holds "$d/sketches.bin"; then
  echo "ok    two modules and a preset set build and are inside"
else
  fail "the maker's build"
  sed 's/^/      | /' "$log" | tail -20
fi

echo "== each input changed on its own"
for f in $(grep -o '"art/[^"]*"' "$src/res/installer.rc" | tr -d '"'); do
  next_marker
  patch_middle "$src/res/$f"
  rebuilt "res/$f"
done

next_marker
sed -i "s|</assembly>|<!-- $marker -->\n</assembly>|" "$src/res/lumivortex.manifest.in"
rebuilt "res/lumivortex.manifest.in"

next_marker
printf '\nLANGUAGE 0, 0\n9999 RCDATA\nBEGIN\n    "%s"\nEND\n' "$marker" >>"$src/res/version.rc.in"
rebuilt "res/version.rc.in"

next_marker
printf '%s' "$marker" >>"$d/plugin32.8bf" # bytes past the image: still a valid DLL
rebuilt "LUMIVORTEX_PAYLOAD32 file"

next_marker
printf '%s' "$marker" >>"$d/plugin64.8bf"
rebuilt "LUMIVORTEX_PAYLOAD64 file"

next_marker
patch_middle "$d/sketches.bin"
rebuilt "LUMIVORTEX_PRESETS file"

echo "== a resource line added to res/installer.rc"
next_marker
cp "$src/res/art/checkbox.bmp" "$src/res/art/lvdep-new.bmp"
patch_middle "$src/res/art/lvdep-new.bmp"
printf '231 BITMAP "art/lvdep-new.bmp"\n' >>"$src/res/installer.rc"
rebuilt "res/installer.rc with a new bitmap"
next_marker
patch_middle "$src/res/art/lvdep-new.bmp"
rebuilt "the new bitmap"

echo "== a module replaced by a wrong file after a good build"
cp "$d/plugin32.8bf" "$d/good32.8bf"
cp "$d/plugin64.8bf" "$d/plugin32.8bf"
refused "LUMIVORTEX_PAYLOAD32 replaced by the 64-bit module" \
  "LUMIVORTEX_PAYLOAD32: $d/plugin32.8bf: a 64-bit (x86-64, machine 0x8664) DLL, expected a 32-bit (i386, machine 0x14c) DLL"
cp "$d/good32.8bf" "$d/plugin32.8bf"
: >"$d/sketches.bin"
refused "LUMIVORTEX_PRESETS file emptied" "LUMIVORTEX_PRESETS: PRESETS__SKETCHES:BIN=$d/sketches.bin: empty (0 bytes)"
next_marker
python3 -c 'import sys; open(sys.argv[1], "wb").write(sys.argv[2].encode() * 48)' "$d/sketches.bin" "$marker"
rebuilt "LUMIVORTEX_PRESETS file put right"

exit $failed
