# Sourced by the tests beside it.
# make_sdk FIXTURE SDK_DIR: the miniature SDK as the host ships its own, made
# from the fixture: include/, lib/pluginsdk.lib and imgui_bm.zip.
make_sdk() {
  mkdir -p "$2/lib"
  cp -R -- "$1/sdk/include" "$2/include"
  llvm-dlltool-14 -m i386:x86-64 -d "$1/sdk/pluginsdk.def" -l "$2/lib/pluginsdk.lib"
  mkdir -p "$2/imgui_bm/imgui"
  cp -- "$1/imgui"/* "$2/imgui_bm/imgui/"
  (cd "$2/imgui_bm" && zip -qr "$2/imgui_bm.zip" imgui)
  rm -rf -- "$2/imgui_bm"
}

