# Writes the sound bank into a tree's assets/sounds/ from the asset cache (cmake/asset_cache.cmake),
# synthesising it there first when its key is new:
#   cmake -DOUT=assets/sounds -DCACHE=folder -DNAMES="a;b" -DRECIPE="file;file..."
#         -DHOST_SOURCE=tools/host -DHOST_CXX=c++ -P bank.cmake
# The key is the hash of the recipe: every source of the synthesiser, the bank's list, this script,
# the host-tools project, the host compiler's version and the Ogg Vorbis libraries' versions. The synthesiser is the host-tools build
# of tools/host (optimised, no sanitizer), built in CACHE/host-tools under a lock, so every tree,
# cross builds included, gets the same bank from the same program.
string(REPLACE "|" ";" RECIPE "${RECIPE}")
string(REPLACE "|" ";" NAMES "${NAMES}")
set(text "")
foreach(f ${RECIPE} ${CMAKE_CURRENT_LIST_FILE})
  file(SHA256 ${f} h)
  get_filename_component(n ${f} NAME)
  string(APPEND text "${n}=${h};")
endforeach()
execute_process(COMMAND ${HOST_CXX} --version OUTPUT_VARIABLE cxx_version ERROR_QUIET)
string(REGEX MATCH "[^\n]*" cxx_version "${cxx_version}")
# The encoder's version too: a new libvorbis may write other bytes for the same samples.
execute_process(COMMAND pkg-config --modversion vorbisenc vorbis ogg OUTPUT_VARIABLE codec_versions ERROR_QUIET)
string(SHA256 key "${text}${cxx_version};${codec_versions}")
set(bank ${CACHE}/sounds/${key})

if(NOT EXISTS ${bank})
  file(MAKE_DIRECTORY ${CACHE}/sounds)
  file(LOCK ${CACHE}/host-tools.lock GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE lock_rc)
  if(NOT lock_rc STREQUAL "0")
    message(FATAL_ERROR "bank.cmake: cannot lock ${CACHE}/host-tools.lock: ${lock_rc}")
  endif()
  if(NOT EXISTS ${bank})  # another tree may have made it while this one waited
    set(host ${CACHE}/host-tools)
    if(NOT EXISTS ${host}/build.ninja)
      execute_process(COMMAND ${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${host} -G Ninja
                              -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${HOST_CXX} -DCMAKE_TOOLCHAIN_FILE=
                      OUTPUT_QUIET RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        file(REMOVE_RECURSE ${host})
        message(FATAL_ERROR "bank.cmake: configuring ${HOST_SOURCE} failed")
      endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${host} --parallel 4 OUTPUT_VARIABLE out ERROR_VARIABLE out
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "bank.cmake: building soundgen failed:\n${out}")
    endif()
    string(RANDOM LENGTH 12 tag)
    set(scratch ${bank}.${tag}.tmp)
    execute_process(COMMAND ${host}/soundgen ${scratch} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      file(REMOVE_RECURSE ${scratch})
      message(FATAL_ERROR "bank.cmake: soundgen failed (${rc})")
    endif()
    file(RENAME ${scratch} ${bank})
  endif()
  file(LOCK ${CACHE}/host-tools.lock RELEASE)
endif()

file(MAKE_DIRECTORY ${OUT})
foreach(name ${NAMES})
  if(NOT EXISTS ${bank}/${name}.ogg)
    message(FATAL_ERROR "bank.cmake: ${bank} has no ${name}.ogg")
  endif()
  file(COPY_FILE ${bank}/${name}.ogg ${OUT}/${name}.ogg)
  file(TOUCH_NOCREATE ${OUT}/${name}.ogg)
endforeach()
