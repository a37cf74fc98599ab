# The browser build of the `emberline` target: the browser's main loop replaces the desktop entry
# point, and the program is linked as emberline.js + emberline.wasm (+ emberline.data, the
# packaged Assets) for the page in web/shell.
get_target_property(_ember_app_sources emberline SOURCES)
# Only the command-line parser is shared with the desktop app; its main loop and window code
# are desktop-only.
list(FILTER _ember_app_sources INCLUDE REGEX "/app/Options\\.cpp$")
set_property(TARGET emberline PROPERTY SOURCES ${_ember_app_sources} ${CMAKE_SOURCE_DIR}/web/src/WebMain.cpp)
set_target_properties(emberline PROPERTIES SUFFIX ".js")

# What the game loads at run time, packaged at /Assets of the browser's file system.
set(EMBER_WEB_ASSETS "${CMAKE_BINARY_DIR}/web-assets" CACHE PATH "Folder of the Assets subset to package")

target_link_options(emberline PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -lopenal -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ccall,UTF8ToString]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  "SHELL:--preload-file ${EMBER_WEB_ASSETS}@/Assets")
