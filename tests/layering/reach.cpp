// One include, named by the build (QUAFFORA_REACH_HEADER): tests/layering/CMakeLists.txt compiles
// this against one layer to see whether that layer can reach the header.
#include QUAFFORA_REACH_HEADER
