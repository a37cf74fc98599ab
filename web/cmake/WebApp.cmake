# The browser build of the `emberline` target: the browser's main loop (web/src/WebMain.cpp)
# replaces the desktop entry point, and the program is linked as emberline.js + emberline.wasm +
# emberline.data (the packaged Assets) for the page in web/shell. web/build.sh drives it.
get_target_property(_ember_app_sources emberline SOURCES)
# Only the command-line parser is shared with the desktop app; its main loop and window code
# are desktop-only.
list(FILTER _ember_app_sources INCLUDE REGEX "/app/Options\\.cpp$")
set_property(TARGET emberline PROPERTY SOURCES ${_ember_app_sources} ${CMAKE_SOURCE_DIR}/web/src/WebMain.cpp)
set_target_properties(emberline PROPERTIES SUFFIX ".js")

# The folder packaged at /Assets of the browser's file system (web/build.sh fills it with what
# the game loads).
set(EMBER_WEB_ASSETS "${CMAKE_SOURCE_DIR}/Assets" CACHE PATH "Folder packaged as /Assets")
# Touched whenever the packaged folder changed, so the package is made again.
set(EMBER_WEB_ASSETS_STAMP "" CACHE FILEPATH "File whose change means the Assets changed")
set(_ember_pre_js "${CMAKE_SOURCE_DIR}/web/js/emberline-pre.js")

target_link_options(emberline PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lopenal -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${_ember_pre_js}"
  "SHELL:--preload-file ${EMBER_WEB_ASSETS}@/Assets")
set_property(TARGET emberline APPEND PROPERTY LINK_DEPENDS "${_ember_pre_js}")
if(EMBER_WEB_ASSETS_STAMP)
  set_property(TARGET emberline APPEND PROPERTY LINK_DEPENDS "${EMBER_WEB_ASSETS_STAMP}")
endif()

# Build-time tool: the characters the game takes from a font, and the proof that a font cut down
# to them draws exactly like the original (run with node by web/build.sh).
add_executable(font_subset ${CMAKE_SOURCE_DIR}/web/tools/font_subset.cpp)
target_link_libraries(font_subset PRIVATE engine)
set_target_properties(font_subset PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
target_link_options(font_subset PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
