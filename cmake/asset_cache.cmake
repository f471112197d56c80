# The asset cache: sprites and the sound bank are made once, whatever the tree (asan, tsan,
# release, bench, cross, ...), and kept in one folder keyed by the hash of everything that makes
# them (the source file, its size and options, the script and the tools' versions). A tree's build
# copies a cached file into its own assets/ folder; only a key that is not there yet is made, so an
# unchanged SVG or sound recipe is never made again, not even after `rm -rf build/<preset>`.
#
# QUAFFORA_ASSET_CACHE (cache variable, or the environment variable of that name at the first
# configure) moves the folder; by default it is build/asset-cache beside the preset trees.
# Writers put a file (or the bank's folder) in place by renaming a finished copy, so trees that
# build at the same time share it safely. Old keys stay until the folder is deleted, which is always
# safe: the next build makes what it needs again.
if(DEFINED ENV{QUAFFORA_ASSET_CACHE})
  set(quaffora_asset_cache_default $ENV{QUAFFORA_ASSET_CACHE})
else()
  set(quaffora_asset_cache_default ${CMAKE_SOURCE_DIR}/build/asset-cache)
endif()
set(QUAFFORA_ASSET_CACHE ${quaffora_asset_cache_default} CACHE PATH
    "Folder of built sprites and sound banks shared by every build tree, keyed by content hash")

# quaffora_tool_versions(OUT tool...): one line naming each tool's version (its first line of
# --version output), so a new rasteriser or quantiser makes new keys.
function(quaffora_tool_versions out)
  set(text "")
  foreach(tool ${ARGN})
    execute_process(COMMAND ${tool} --version OUTPUT_VARIABLE v ERROR_VARIABLE v RESULT_VARIABLE rc)
    string(REGEX MATCH "[^\n]*" v "${v}")
    string(APPEND text "${tool}=${v};")
  endforeach()
  string(SHA256 hash "${text}")
  set(${out} ${hash} PARENT_SCOPE)
endfunction()
