# The browser build with Debian's emscripten: the C API and the machines in
# WebAssembly and the calculator page over them (web/).
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake
#
# emscripten runs its JavaScript tools (the optimiser at link time) with the
# system's node, which looks for acorn and the other modules only where
# NODE_PATH says: Debian keeps them in /usr/share/nodejs. The configure
# step's checks inherit it from here; every link is run through `env`.
set(KXVLIBR_NODE_PATH /usr/share/nodejs CACHE PATH "Where node finds emscripten's modules")
set(ENV{NODE_PATH} ${KXVLIBR_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${KXVLIBR_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${KXVLIBR_NODE_PATH})

find_path(KXVLIBR_EMSCRIPTEN_ROOT emcc.py PATHS /usr/share/emscripten NO_DEFAULT_PATH
          DOC "emscripten's own folder")
find_path(KXVLIBR_EMSCRIPTEN_ROOT emcc.py PATHS ENV EMSCRIPTEN)
if(NOT KXVLIBR_EMSCRIPTEN_ROOT)
  message(FATAL_ERROR "emscripten not found (Debian: apt-get install emscripten)")
endif()
include(${KXVLIBR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
