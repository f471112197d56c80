# Writes a data file into a C++ source as one raw string named NAME, so that the facts the game
# is built with are the very file in data/ and no run can start without them.
#   cmake -DIN=data/strings.json -DOUT=kStringsJson.cpp -DNAME=kStringsJson -P embed_data.cmake
file(READ ${IN} text)
string(FIND "${text}" ")json\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's end marker )json\"")
endif()
file(WRITE ${OUT} "// Generated from ${IN} at build time.\n"
                  "extern const char* const ${NAME};\n"
                  "const char* const ${NAME} = R\"json(${text})json\";\n")
