#!/usr/bin/env bash
# A plug-in maker's mistakes, each given to a configure of the project: every one
# must fail and say which option, which file and what is wrong; good inputs must
# configure. Also the check script the build runs on each stand-in module.
# Usage: refusals.sh CMAKE SOURCE_DIR WORK_DIR GENERATOR
set -u
cmake=$1 src=$2 work=$3 gen=$4
rm -rf "$work"
d=$work/in
mkdir -p "$d"

# Inputs: real modules from the cross compilers, broken ones written byte by byte.
printf '__declspec(dllexport) int PluginMain(void) { return 0; }\n' >"$d/module.c"
printf 'int main(void) { return 0; }\n' >"$d/program.c"
i686-w64-mingw32-gcc -shared -s -o "$d/good32.8bf" "$d/module.c" || exit 1
x86_64-w64-mingw32-gcc -shared -s -o "$d/good64.8bf" "$d/module.c" || exit 1
i686-w64-mingw32-gcc -s -o "$d/program32.exe" "$d/program.c" || exit 1
# Modules with a version resource (the stand-ins' script with other numbers).
i686-w64-mingw32-windres -DLV_VERSION_MAJOR=1 -DLV_VERSION_MINOR=2 -DLV_VERSION_PATCH=0 -DLV_VERSION_TWEAK=7 \
  -i "$src/payload/standin/version.rc" -o "$d/version32.o" || exit 1
i686-w64-mingw32-gcc -shared -s -o "$d/versioned32.8bf" "$d/module.c" "$d/version32.o" || exit 1
x86_64-w64-mingw32-windres -DLV_VERSION_MAJOR=3 -DLV_VERSION_MINOR=0 -DLV_VERSION_PATCH=1 -DLV_VERSION_TWEAK=0 \
  -i "$src/payload/standin/version.rc" -o "$d/version64.o" || exit 1
x86_64-w64-mingw32-gcc -shared -s -o "$d/versioned64.8bf" "$d/module.c" "$d/version64.o" || exit 1
mkdir -p "$d/folder.8bf"
: >"$d/empty.8bf"
: >"$d/empty.bin"
printf 'hello' >"$d/text.8bf"
python3 - "$d" <<'EOF' || exit 1
import struct, sys
d = sys.argv[1]
def write(name, data):
    open(d + '/' + name, 'wb').write(data)
good64 = bytearray(open(d + '/good64.8bf', 'rb').read())
pe = struct.unpack_from('<I', good64, 60)[0]
arm = bytearray(good64)
struct.pack_into('<H', arm, pe + 4, 0xaa64)
write('arm64.8bf', arm)
# "MZ" and a header offset, but no "PE" there; then an offset beyond the end.
mz = bytearray(b'MZ' + bytes(126))
struct.pack_into('<I', mz, 60, 0x40)
write('nope.8bf', mz)
struct.pack_into('<I', mz, 60, 0x7fff0000)
write('far.8bf', mz)
# Modules cut short: the first 400 bytes, the headers cut inside the section table,
# cut inside the first section's data, and all but the last 100 bytes.
good32 = open(d + '/good32.8bf', 'rb').read()
write('cut400.8bf', good32[:400])
good64 = open(d + '/good64.8bf', 'rb').read()
write('cut-tail.8bf', good64[:-100])
pe32 = struct.unpack_from('<I', good32, 60)[0]
table = pe32 + 24 + struct.unpack_from('<H', good32, pe32 + 20)[0]
write('cut-table.8bf', good32[:table + 20])
first_data = struct.unpack_from('<I', good32, table + 20)[0]
write('cut-data.8bf', good32[:first_data + 16])
for name, size in [('sketches', 768), ('bouquets', 2048), ('patterns', 1536),
                   ('sketches-short', 767), ('long', 4000), ('part', 700)]:
    write(name + '.bin', bytes(i & 0xFF for i in range(size)))
EOF
cp "$d/good32.8bf" "$d/quote\"d.8bf"
mkdir -p "$d/semi;colon" && cp "$d/good32.8bf" "$d/semi;colon/good32.8bf"
cp "$d/sketches.bin" "$d/back\\slash.bin"

base=(-G "$gen" -DCMAKE_BUILD_TYPE=MinSizeRel -DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF)
failed=0

# configure P32 P64 PRESETS: configures $work/b with exactly these three options.
configure() {
  "$cmake" -S "$src" -B "$work/b" "${base[@]}" \
    "-DLUMIVORTEX_PAYLOAD32=$1" "-DLUMIVORTEX_PAYLOAD64=$2" "-DLUMIVORTEX_PRESETS=$3" >"$work/out.txt" 2>&1
}

# refuse CASE P32 P64 PRESETS MESSAGE...: configure fails and prints every MESSAGE.
refuse() {
  local name=$1 p32=$2 p64=$3 presets=$4
  shift 4
  if configure "$p32" "$p64" "$presets"; then
    echo "FAIL  $name: configure succeeded"
    failed=1
    return
  fi
  for want in "$@"; do
    if ! grep -qF -- "$want" "$work/out.txt"; then
      echo "FAIL  $name: the output lacks: $want"
      sed 's/^/      | /' "$work/out.txt"
      failed=1
      return
    fi
  done
  echo "ok    $name"
}

# accept CASE P32 P64 PRESETS [MESSAGE...]: configure succeeds and prints every MESSAGE.
accept() {
  local name=$1 p32=$2 p64=$3 presets=$4
  shift 4
  if ! configure "$p32" "$p64" "$presets"; then
    echo "FAIL  $name: configure failed"
    sed 's/^/      | /' "$work/out.txt"
    failed=1
    return
  fi
  # CMake wraps a warning's text: compare with the line breaks and indents taken out.
  local flat
  flat=$(tr '\n' ' ' <"$work/out.txt" | tr -s ' ')
  for want in "$@"; do
    if ! grep -qF -- "$want" <<<"$flat"; then
      echo "FAIL  $name: the output lacks: $want"
      sed 's/^/      | /' "$work/out.txt"
      failed=1
      return
    fi
  done
  echo "ok    $name"
}

P32=LUMIVORTEX_PAYLOAD32 P64=LUMIVORTEX_PAYLOAD64 PS=LUMIVORTEX_PRESETS
want32="expected a 32-bit (i386, machine 0x14c) DLL"
want64="expected a 64-bit (x86-64, machine 0x8664) DLL"
sk=PRESETS__SKETCHES:BIN
markers="none of PresetsSketchesbin, PresetsBouquetsbin, PresetsPatternsbin"
long399=$sk$(printf 'X%.0s' $(seq 1 378))
long400=${long399}X

echo "== accepted"
#      case                                 PAYLOAD32           PAYLOAD64           PRESETS
accept "stand-ins (no options)"             ""                  ""                  ""
accept "a pair of modules, three sets"      "$d/good32.8bf"     "$d/good64.8bf"     "$sk=$d/sketches.bin;PRESETS__BOUQUETS:BIN=$d/bouquets.bin;PRESETS__PATTERNS:BIN=$d/patterns.bin"
accept "longer set file, stray ';'"         ""                  ""                  "$sk=$d/long.bin;"
accept "399-character name"                 ""                  ""                  "$long399=$d/sketches.bin"
accept "two markers: the first decides"     ""                  ""                  "PRESETS__PATTERNS:BIN_$sk=$d/sketches.bin"
# Each maker's module's file version is printed; one without is taken, with a warning.
accept "versions of the modules printed"    "$d/versioned32.8bf" "$d/versioned64.8bf" "" \
  "$P32: $d/versioned32.8bf: file version 1.2.0.7" "$P64: $d/versioned64.8bf: file version 3.0.1.0"
accept "a module without a version: warned" "$d/good32.8bf"     "$d/versioned64.8bf" "" \
  "$P32: $d/good32.8bf: the module has no version information" "cannot compare it with a module already installed" \
  "$P64: $d/versioned64.8bf: file version 3.0.1.0"

echo "== refused"
#      case                                 PAYLOAD32           PAYLOAD64           PRESETS                   message(s)
refuse "32-bit module missing"              "$d/none.8bf"       ""                  ""                        "$P32: $d/none.8bf: no such file"
refuse "64-bit module empty"                ""                  "$d/empty.8bf"      ""                        "$P64: $d/empty.8bf: empty (0 bytes)"
refuse "a folder"                           "$d/folder.8bf"     ""                  ""                        "$P32: $d/folder.8bf: a folder, not a file"
refuse "text, not a module"                 "$d/text.8bf"       ""                  ""                        "$P32: $d/text.8bf: not a Windows module (no \"MZ\" header, 5 bytes), $want32"
refuse "no PE signature"                    ""                  "$d/nope.8bf"       ""                        "$P64: $d/nope.8bf: not a Windows module (no \"PE\" signature at offset 0x40), $want64"
refuse "header offset past the end"         "$d/far.8bf"        ""                  ""                        "$P32: $d/far.8bf: not a Windows module (no \"PE\" signature at offset 0x7fff0000)"
refuse "64-bit module as the 32-bit one"    "$d/good64.8bf"     ""                  ""                        "$P32: $d/good64.8bf: a 64-bit (x86-64, machine 0x8664) DLL, $want32 (is it the 64-bit module? That one goes in $P64)"
refuse "32-bit module as the 64-bit one"    ""                  "$d/good32.8bf"     ""                        "$P64: $d/good32.8bf: a 32-bit (i386, machine 0x14c) DLL, $want64 (is it the 32-bit module? That one goes in $P32)"
refuse "both swapped: both reported"        "$d/good64.8bf"     "$d/good32.8bf"     ""                        "$P32: $d/good64.8bf: a 64-bit" "$P64: $d/good32.8bf: a 32-bit"
refuse "a program, not a DLL"               "$d/program32.exe"  ""                  ""                        "$P32: $d/program32.exe: a 32-bit (i386, machine 0x14c) program, not a DLL, $want32"
refuse "an ARM64 DLL"                       ""                  "$d/arm64.8bf"      ""                        "$P64: $d/arm64.8bf: a 64-bit ARM (machine 0xaa64) DLL, $want64"
refuse "a double quote in the file name"    "$d/quote\"d.8bf"   ""                  ""                        "$P32: $d/quote\"d.8bf: contains a double quote"
refuse "the first 400 bytes of a module"    "$d/cut400.8bf"     ""                  ""                        "$P32: $d/cut400.8bf: cut short (an incomplete copy or download?): its headers run to byte "
refuse "a module cut in its first section"  "$d/cut-data.8bf"   ""                  ""                        "$P32: $d/cut-data.8bf: cut short (an incomplete copy or download?): the data of its section .text (1 of "
refuse "a module without its last bytes"    ""                  "$d/cut-tail.8bf"   ""                        "$P64: $d/cut-tail.8bf: cut short (an incomplete copy or download?): the data of its section " "but the file has "
refuse "a module cut in its headers"        "$d/cut-table.8bf"  ""                  ""                        "$P32: $d/cut-table.8bf: cut short (an incomplete copy or download?): its headers run to byte "
refuse "a ';' in a module's path: one line" "$d/semi;colon/good32.8bf" ""           ""                        "$P32: $d/semi;" "colon/good32.8bf: the path contains a semicolon, which the build cannot carry"
refuse "a backslash in a preset file path"  ""                  ""                  "$sk=$d/back\\slash.bin"   "$PS: $sk=$d/back\\slash.bin: the path contains a backslash, which the build cannot carry"
refuse "a preset name starting with '#'"    ""                  ""                  "#$sk=$d/sketches.bin"    "$PS: #$sk=$d/sketches.bin: the resource name starts with '#', which Windows reads as a resource number"
refuse "preset entry without '='"           ""                  ""                  "$d/sketches.bin"         "$PS: $d/sketches.bin: not NAME=FILE (no '=')"
refuse "preset entry without a file"        ""                  ""                  "$sk="                    "$PS: $sk=: no file after '='"
refuse "preset without a name"              ""                  ""                  "=$d/sketches.bin"        "$PS: =$d/sketches.bin: empty resource name"
refuse "preset file missing"                ""                  ""                  "$sk=$d/none.bin"         "$PS: $sk=$d/none.bin: no such file"
refuse "preset file empty"                  ""                  ""                  "$sk=$d/empty.bin"        "$PS: $sk=$d/empty.bin: empty (0 bytes)"
refuse "preset file by a relative path"     ""                  ""                  "$sk=sketches.bin"        "$PS: $sk=sketches.bin: not a full path"
refuse "name with a double quote"           ""                  ""                  "PRESETS__\"SK:BIN=$d/sketches.bin" "$PS: PRESETS__\"SK:BIN=$d/sketches.bin: the resource name contains a double quote"
refuse "name with a backslash"              ""                  ""                  "PRESETS__SK\\:BIN=$d/sketches.bin" "$PS: PRESETS__SK\\:BIN=$d/sketches.bin: the resource name contains a backslash"
refuse "name beyond ASCII"                  ""                  ""                  "PRÉSETS__SKETCHES:BIN=$d/sketches.bin" "the resource name has characters other than printable ASCII"
refuse "400-character name"                 ""                  ""                  "$long400=$d/sketches.bin" "=$d/sketches.bin: the resource name has 400 characters"
refuse "single '_': no marker"              ""                  ""                  "PRESETS_SKETCHES.BIN=$d/sketches.bin" "$PS: PRESETS_SKETCHES.BIN=$d/sketches.bin: the installer reads the name as \"Presets Sketches.bin\", which contains $markers"
refuse "':' instead of '__': no marker"     ""                  ""                  "PRESETS:SKETCHES:BIN=$d/sketches.bin" "reads the name as \"Presetssketchesbin\", which contains $markers"
refuse "sketches one byte short"            ""                  ""                  "$sk=$d/sketches-short.bin" "$PS: $sk=$d/sketches-short.bin: 767 bytes: the name reads as \"PresetsSketchesbin\", so this is the PresetsSketchesbin set, which needs 768 bytes (12 blocks of 64)"
refuse "bouquets given a patterns file"     ""                  ""                  "PRESETS__BOUQUETS:BIN=$d/patterns.bin" "1536 bytes: the name reads as \"PresetsBouquetsbin\", so this is the PresetsBouquetsbin set, which needs 2048 bytes (16 blocks of 128)"
refuse "two markers, short for the first"   ""                  ""                  "PRESETS__BOUQUETS:BIN_$sk=$d/part.bin" "700 bytes: the name reads as \"PresetsBouquetsbin PresetsSketchesbin\", so this is the PresetsSketchesbin set, which needs 768 bytes"
refuse "the same name twice"                ""                  ""                  "$sk=$d/sketches.bin;presets__sketches:bin=$d/long.bin" "$PS: presets__sketches:bin=$d/long.bin: a second preset resource of this name"
refuse "every problem at once"              "$d/none.8bf"       "$d/good32.8bf"     "$sk=$d/empty.bin;oops"   "$P32: $d/none.8bf: no such file" "$P64: $d/good32.8bf: a 32-bit" "$PS: $sk=$d/empty.bin: empty (0 bytes)" "$PS: oops: not NAME=FILE"

echo "== the check the build runs on each stand-in"
checks=$src/cmake/PayloadChecks.cmake
cp "$d/good64.8bf" "$d/standin32.8bf"
if "$cmake" -DLV_CHECK_FILE="$d/standin32.8bf" -DLV_CHECK_BITS=32 -DLV_CHECK_WHAT=stand-in -DLV_CHECK_REMOVE=ON \
    -P "$checks" >"$work/out.txt" 2>&1; then
  echo "FAIL  a 64-bit stand-in built as the 32-bit one passed"
  failed=1
elif ! grep -qF "stand-in: $d/standin32.8bf: a 64-bit (x86-64, machine 0x8664) DLL, $want32" "$work/out.txt"; then
  echo "FAIL  wrong stand-in: message"
  sed 's/^/      | /' "$work/out.txt"
  failed=1
elif [ -e "$d/standin32.8bf" ]; then
  echo "FAIL  wrong stand-in: left in place, so the next build would take it as made"
  failed=1
else
  echo "ok    a wrong stand-in fails its build step and is removed"
fi
if "$cmake" -DLV_CHECK_FILE="$d/good64.8bf" -DLV_CHECK_BITS=64 -DLV_CHECK_REMOVE=ON -P "$checks" >"$work/out.txt" 2>&1 \
    && [ -e "$d/good64.8bf" ]; then
  echo "ok    a right stand-in passes and stays"
else
  echo "FAIL  a right 64-bit module failed the check"
  sed 's/^/      | /' "$work/out.txt"
  failed=1
fi

exit $failed
