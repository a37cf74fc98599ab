# Header-only libraries for the browser build. The cross toolchain only searches its own sysroot,
# and the desktop package configs point at /usr/include, which would mix the host's C library
# headers into the browser build. So the few header folders we use are linked into one include
# folder of the build and offered under the same target names the desktop build imports.
set(EMBER_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${EMBER_WEB_INCLUDE}")
foreach(dir glm nlohmann tweeny)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing; run ./scripts/deps.sh")
  endif()
  if(NOT EXISTS "${EMBER_WEB_INCLUDE}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${EMBER_WEB_INCLUDE}/${dir}" SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${EMBER_WEB_INCLUDE}"
                      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${EMBER_WEB_INCLUDE}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${EMBER_WEB_INCLUDE}"
                      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${EMBER_WEB_INCLUDE}")

# Every object file is compiled for the browser with native WebAssembly exceptions (the game
# catches failures at its hook boundaries) and the compiler's C++20 coroutines.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
add_compile_definitions(EMBER_WEB=1)
# Fills the gaps of the browser compiler's C++ library (see the header).
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/web/src/LibcxxCompat.h>")

# Programs link the game library whole (its types register themselves); the browser linker
# understands the same flags, CMake just has no definition of the feature for this platform.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# A release build is made for the download: optimised for size (-Oz; the game's frame costs a
# small part of the browser's), across object files (-flto). The C library's smaller allocator
# suits a game that allocates little once a level runs.
set(CMAKE_C_FLAGS_RELEASE "-Oz -flto -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Oz -flto")
add_link_options(-sMALLOC=emmalloc)
