# The synthesiser's sources, shared by the normal build and the host-tools build (tools/host).
set(QUAFFORA_SOUNDGEN_SOURCES
  main.cpp
  dsp.cpp
  liquid.cpp
  voices.cpp
  ui_voices.cpp
  drink_voices.cpp
  ogg_file.cpp)
