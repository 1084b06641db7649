# The browser edition: build-web/site/ holds the page and everything it loads,
# ready for any static server.
set(site ${PROJECT_BINARY_DIR}/site)

# The program as a module the page starts anew for every game. main is called
# by the page, which waits for it across its pauses (Asyncify) and then ends
# the program as a return from main would, with the status main returned.
set_target_properties(paddleball PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX .js)
target_link_options(paddleball PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY
  -sMODULARIZE
  -sEXPORT_NAME=createPaddleball
  -sEXIT_RUNTIME
  -sEXPORTED_FUNCTIONS=_main,_exit
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sALLOW_MEMORY_GROWTH
  -sMAXIMUM_MEMORY=2GB)

# xterm.js and its addon that fits it to the window, pinned by the lock file and installed by npm in the build folder,
# with the tests' own packages.
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm is needed to build the page (Debian: npm)")
endif()
set(npm_stamp ${PROJECT_BINARY_DIR}/node_modules/.package-lock.json)
add_custom_command(
  OUTPUT ${npm_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/package.json
          ${PROJECT_SOURCE_DIR}/package-lock.json ${PROJECT_BINARY_DIR}
  COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
  DEPENDS ${PROJECT_SOURCE_DIR}/package.json ${PROJECT_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Installing the page's npm packages")

set(xterm ${PROJECT_BINARY_DIR}/node_modules/@xterm)
set(site_files)
foreach(file index.html page.js page.css)
  add_custom_command(
    OUTPUT ${site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/platform/web/site/${file} ${site}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/site/${file})
  list(APPEND site_files ${site}/${file})
endforeach()
add_custom_command(
  OUTPUT ${site}/xterm.js ${site}/xterm.css ${site}/addon-fit.js
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/xterm/lib/xterm.js ${site}/xterm.js
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/xterm/css/xterm.css ${site}/xterm.css
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/addon-fit/lib/addon-fit.js ${site}/addon-fit.js
  DEPENDS ${npm_stamp})
add_custom_target(site ALL DEPENDS ${site_files} ${site}/xterm.js ${site}/xterm.css
                                   ${site}/addon-fit.js)
add_dependencies(paddleball site)
