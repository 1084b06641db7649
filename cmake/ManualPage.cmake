# The manual page as the build installs it: doc/paddleball.6 with the
# project's version added to its header, where it shows at the foot of the
# page ("paddleball 1.1.0"). The path is in paddleball_manual_page.
include_guard(GLOBAL)
set(paddleball_manual_page ${PROJECT_BINARY_DIR}/paddleball.6)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/paddleball.6)
file(READ ${PROJECT_SOURCE_DIR}/doc/paddleball.6 page)
string(REGEX REPLACE "^(\\.TH PADDLEBALL 6 [0-9-]+) \"paddleball\"" "\\1 \"paddleball ${PROJECT_VERSION}\""
                     versioned "${page}")
if(versioned STREQUAL page)
  message(FATAL_ERROR "doc/paddleball.6 does not start with the header the build adds the version "
                      "to: .TH PADDLEBALL 6 DATE \"paddleball\" ...")
endif()
if(EXISTS ${paddleball_manual_page})
  file(READ ${paddleball_manual_page} old)
endif()
if(NOT old STREQUAL versioned)
  file(WRITE ${paddleball_manual_page} "${versioned}")
endif()
