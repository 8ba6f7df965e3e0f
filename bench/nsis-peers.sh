# Sourced by the benchmark scripts: the NSIS installers ours is measured against, what a
# plug-in maker would otherwise write. Both have one directory page whose default is the
# Photoshop PluginPath plus the maker's sub-folder (/D= on the command line wins), then the
# install page. Defines ps_key and ps_folder (the Photoshop key and folder a prefix is seeded
# with) and make_nsis_peers WORK, which needs payload32.8bf, payload64.8bf, background.bmp and
# finish.bmp in WORK and makes there, with makensis:
#   LumivortexPeer.exe       solid LZMA, visual styles, the two pictures carried inside and
#                            unpacked before the first page, where a page that shows them needs them
#   LumivortexPeerPlain.exe  uncompressed, the payloads only
# It returns non-zero (after printing makensis's log) when makensis fails.
ps_key='SOFTWARE\Adobe\Photoshop\13.0'
ps_folder='C:\Program Files\Adobe\Photoshop CS6\Plug-ins\'
nsis_peer_script() { # OUT.exe, the compression and style lines, the lines that unpack pictures
  cat <<EOF
Unicode true
Name "Lumivortex filter"
OutFile "$1"
$2
RequestExecutionLevel admin
Page directory
Page instfiles

Function .onInit
$3
  StrCmp \$INSTDIR "" 0 done
  StrCpy \$INSTDIR "\$PROGRAMFILES\\Kestovan"
  ReadRegStr \$0 HKLM "$ps_key" "PluginPath"
  StrCmp \$0 "" done
  StrCpy \$INSTDIR "\$0Kestovan\\"
done:
FunctionEnd

Section
  SetOutPath "\$INSTDIR"
  File "/oname=Lumivortex.8bf" "payload32.8bf"
  File "/oname=Lumivortex(x64).8bf" "payload64.8bf"
SectionEnd
EOF
}
make_nsis_peers() {
  local work=$1 nsi
  nsis_peer_script LumivortexPeer.exe "SetCompressor /SOLID lzma
XPStyle on" '  InitPluginsDir
  File "/oname=$PLUGINSDIR\background.bmp" "background.bmp"
  File "/oname=$PLUGINSDIR\finish.bmp" "finish.bmp"' >"$work/peer.nsi"
  nsis_peer_script LumivortexPeerPlain.exe "SetCompress off" "" >"$work/peer-plain.nsi"
  for nsi in peer peer-plain; do
    makensis -V1 "$work/$nsi.nsi" >"$work/makensis-$nsi.log" 2>&1 || { cat "$work/makensis-$nsi.log"; return 1; }
  done
}
