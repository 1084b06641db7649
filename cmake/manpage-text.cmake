# The manual page as plain text, for systems without man (the Windows zip).
#
# Included from the project, it adds the build step and installs the text as
# paddleball.txt. Run with `cmake -P`, it is that build step: it renders the
# page with mandoc and takes out the backspaces with which terminal output
# marks bold and underlined letters.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
  execute_process(COMMAND ${MANDOC} -T ascii -O width=78 ${PAGE}
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "mandoc could not render ${PAGE}")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" text "${text}")
  file(WRITE ${OUT} "${text}")
  return()
endif()

include(cmake/ManualPage.cmake)  # the page with the version in its header
find_program(MANDOC mandoc)
set(manpage_text ${CMAKE_CURRENT_BINARY_DIR}/paddleball.txt)
if(MANDOC)
  add_custom_command(
    OUTPUT ${manpage_text}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC} -DPAGE=${paddleball_manual_page}
            -DOUT=${manpage_text} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${paddleball_manual_page} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Rendering the manual page as text")
  add_custom_target(manpage_text ALL DEPENDS ${manpage_text})
  install(FILES ${manpage_text} DESTINATION .)
else()
  message(WARNING "mandoc not found: the manual page is installed as its source, paddleball.6")
  install(FILES ${paddleball_manual_page} DESTINATION .)
endif()
