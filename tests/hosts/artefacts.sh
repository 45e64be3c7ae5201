# Sourced by the scripts that need the built bundles or apps.
# zr4_artefacts BUILD_DIR prints the plug-in's artefact directory for the build type
# that tree was configured with (Release, RelWithDebInfo, ...), so the scripts work
# on any build tree, not only the Release one.
zr4_artefacts() {
  local build="$1" type dir
  type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null | head -n1)"
  if [ -n "$type" ]; then
    dir="$build/ZR4_artefacts/$type"
  else
    # A multi-config tree records no build type: take the configuration that was built.
    dir="$(find "$build/ZR4_artefacts" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | sort | head -n1)"
    [ -n "$dir" ] || dir="$build/ZR4_artefacts"
  fi
  printf '%s\n' "$dir"
}
