# The browser edition: build-web/site/ holds the page and everything it loads,
# ready for any static server.
#
# Run with `cmake -P`, this file is the build step that makes the site's
# index.html: the page (PAGE) with its style sheet (STYLE), its script
# (SCRIPT) and, when given, the program (PROGRAM, and its WebAssembly as text,
# PROGRAM_BYTES) in it, written to OUT.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
  file(READ ${PAGE} page)
  file(READ ${STYLE} style)
  file(READ ${SCRIPT} script)
  # Inside <style> and <script> the page's parser looks for nothing but the
  # element's end tag (and, in a script, a comment's start, which changes how
  # it finds it).
  string(TOLOWER "${style}" lower)
  if(lower MATCHES "</style")
    message(FATAL_ERROR "${STYLE} holds \"</style\": it cannot go inside the page")
  endif()
  string(TOLOWER "${script}" lower)
  if(lower MATCHES "</script|<!--")
    message(FATAL_ERROR "${SCRIPT} holds \"</script\" or \"<!--\": it cannot go inside the page")
  endif()
  if(PROGRAM)
    foreach(part PROGRAM PROGRAM_BYTES)
      file(READ ${${part}} text)
      string(TOLOWER "${text}" lower)
      if(lower MATCHES "</script|<!--")
        message(FATAL_ERROR "${${part}} holds \"</script\" or \"<!--\": it cannot go inside the page")
      endif()
      string(REPLACE "@PAGE_${part}@" "${text}" page "${page}")
    endforeach()
  endif()
  string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
  string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
  file(WRITE ${OUT} "${page}")
  return()
endif()

set(site ${PROJECT_BINARY_DIR}/site)

# The program as a module the page starts anew for every game. main is called
# by the page, which waits for it across its pauses (Asyncify) and then ends
# the program as a return from main would, with the status main returned.
# The page's own build (MinSizeRel) instruments only the functions that can be
# on the stack when the program waits, which platform/web/CMakeLists.txt
# names: it halves the program's code.
#
# What the page does without: a file system (the standard streams are the
# page's terminal, platform/web/console.cpp) and dlmalloc's speed with many
# small blocks (the game allocates its board once), for a smaller download.
set(program ${PROJECT_BINARY_DIR}/program)
set_target_properties(paddleball PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${program} SUFFIX .js)
target_link_options(paddleball PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY
  $<$<CONFIG:MinSizeRel>:-sASYNCIFY_IGNORE_INDIRECT>
  $<$<CONFIG:MinSizeRel>:-sASYNCIFY_ADD=@${PADDLEBALL_WAITING_FUNCTIONS}>
  -sFILESYSTEM=0
  -sMALLOC=emmalloc
  -sMODULARIZE
  -sEXPORT_NAME=createPaddleball
  -sEXIT_RUNTIME
  -sEXPORTED_FUNCTIONS=_main,_exit
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sALLOW_MEMORY_GROWTH
  -sMAXIMUM_MEMORY=2GB)
set_property(TARGET paddleball APPEND PROPERTY LINK_DEPENDS ${PADDLEBALL_WAITING_FUNCTIONS})

# esbuild, pinned by the lock file and installed by npm in the build folder,
# with the tests' own packages. No package's install script is run: esbuild's, the only one, just
# swaps its launcher for the binary it would start anyway.
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm is needed to build the page (Debian: npm)")
endif()
set(npm_stamp ${PROJECT_BINARY_DIR}/node_modules/.package-lock.json)
add_custom_command(
  OUTPUT ${npm_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/package.json
          ${PROJECT_SOURCE_DIR}/package-lock.json ${PROJECT_BINARY_DIR}
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  DEPENDS ${PROJECT_SOURCE_DIR}/package.json ${PROJECT_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Installing the page's npm packages")

set(site_source ${PROJECT_SOURCE_DIR}/platform/web/site)
set(site_files)
foreach(file manifest.webmanifest icon-192.png icon-512.png)
  add_custom_command(
    OUTPUT ${site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${site_source}/${file} ${site}/${file}
    DEPENDS ${site_source}/${file})
  list(APPEND site_files ${site}/${file})
endforeach()
# The page's script is an ES module for each of its chapters, and its style
# sheet one file. esbuild bundles and minifies each into one file
# (the same bytes from the same sources, wherever the build folder is), and
# both go inside the site's index.html, with the program (below): on a slow
# mobile network each request takes half a second, and the page's first
# response then carries everything the first question needs.
set(page_modules page.js screen.js questions.js keys.js program.js offline.js)
list(TRANSFORM page_modules PREPEND ${site_source}/ OUTPUT_VARIABLE page_sources)
set(bundled ${PROJECT_BINARY_DIR}/page)
set(esbuild ${CMAKE_COMMAND} -E env NODE_PATH=${PROJECT_BINARY_DIR}/node_modules
    ${PROJECT_BINARY_DIR}/node_modules/.bin/esbuild --bundle --minify --log-level=warning)
add_custom_command(
  OUTPUT ${bundled}/page.js
  COMMAND ${esbuild} --format=esm --outfile=${bundled}/page.js ${site_source}/page.js
  DEPENDS ${page_sources} ${npm_stamp}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Bundling the page's script")
add_custom_command(
  OUTPUT ${bundled}/page.css
  COMMAND ${esbuild} --outfile=${bundled}/page.css ${site_source}/page.css
  DEPENDS ${site_source}/page.css ${npm_stamp}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Bundling the page's style sheet")
# The program goes inside the page too: its factory, minified, and its
# WebAssembly as text (cmake/embed-program.js).
find_program(NODE NAMES node nodejs)
if(NOT NODE)
  message(FATAL_ERROR "node is needed to build the page (Debian: nodejs)")
endif()
add_custom_command(
  OUTPUT ${bundled}/program.js ${bundled}/program.txt
  COMMAND ${PROJECT_BINARY_DIR}/node_modules/.bin/esbuild --minify --log-level=warning
          --outfile=${bundled}/program.js ${program}/paddleball.js
  COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/embed-program.js ${program}/paddleball.wasm
          ${bundled}/program.txt
  DEPENDS paddleball ${CMAKE_CURRENT_LIST_DIR}/embed-program.js ${npm_stamp}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Putting the program in a script and its WebAssembly in text for the page")

# The page and its service worker carry the release: the page shows it, and
# the service worker keeps the site's files under its name, every one of them
# (the folder itself stands for index.html).
set(kept "'./'")
foreach(file index.html manifest.webmanifest icon-192.png icon-512.png)
  string(APPEND kept ", '${file}'")
endforeach()
set(SITE_FILES ${kept})
# The links to the source and the downloads: the repository's address, which
# the pages workflow gives; a page built without one has no links.
set(PADDLEBALL_REPOSITORY_URL "" CACHE STRING
    "The address of paddleball's repository, for the page's links to the source and the downloads")
if(PADDLEBALL_REPOSITORY_URL)
  set(SOURCE_LINKS "<nav aria-label=\"paddleball\"><a href=\"${PADDLEBALL_REPOSITORY_URL}\">Source</a> <a href=\"${PADDLEBALL_REPOSITORY_URL}/releases\">Downloads</a></nav>")
else()
  set(SOURCE_LINKS "")
endif()
# The page with the release and the links, its style sheet and script left
# to the build step above.
set(PAGE_STYLE @PAGE_STYLE@)
set(PAGE_SCRIPT @PAGE_SCRIPT@)
set(PAGE_PROGRAM @PAGE_PROGRAM@)
set(PAGE_PROGRAM_BYTES @PAGE_PROGRAM_BYTES@)
configure_file(${site_source}/index.html ${bundled}/index.html @ONLY)
add_custom_command(
  OUTPUT ${site}/index.html
  COMMAND ${CMAKE_COMMAND} -DPAGE=${bundled}/index.html -DSTYLE=${bundled}/page.css
          -DSCRIPT=${bundled}/page.js -DPROGRAM=${bundled}/program.js
          -DPROGRAM_BYTES=${bundled}/program.txt -DOUT=${site}/index.html -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${bundled}/index.html ${bundled}/page.css ${bundled}/page.js ${bundled}/program.js
          ${bundled}/program.txt ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Putting the page's style sheet, script and program inside it")
list(APPEND site_files ${site}/index.html)
configure_file(${site_source}/sw.js ${site}/sw.js @ONLY)

add_custom_target(site ALL DEPENDS ${site_files})

