# The two files Debian asks of every package, in /usr/share/doc/paddleball/,
# made at configure time from the files people read:
# - copyright, in Debian's machine-readable form (DEP-5), from LICENSE;
# - changelog, in Debian's changelog form, from CHANGELOG.md (Keep a
#   Changelog): each "## [VERSION] - DATE" section becomes an entry, its
#   "### Added" headings and "- " items indented as Debian's entries are.
# Both are written to paddleball_debian_docs (a folder in the build tree),
# and written again only when they change. The same reading of CHANGELOG.md
# gives the AppStream metadata its releases (paddleball_appstream_releases,
# for cmake/Desktop.cmake): each version with its date, and its items in the
# markup AppStream allows. An "Unreleased" section is left out of both.

set(paddleball_debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
set(paddleball_maintainer "${CPACK_PACKAGE_CONTACT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

function(paddleball_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# The short name of a day (Mon, Tue...) of the Gregorian calendar, which the
# changelog's dates carry (Sakamoto's method).
function(paddleball_day_of_week year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# ---- copyright: the licence's text, after its title and copyright line, as
# the field's continuation lines (a blank line is " .")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "LICENSE is not the MIT licence this file expects")
endif()
string(SUBSTRING "${licence}" ${start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
string(CONCAT copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: paddleball\n"
       "Upstream-Contact: ${paddleball_maintainer}\n"
       "\n"
       "Files: *\n"
       "Copyright: 2026 the paddleball developers\n"
       "License: Expat\n"
       "Comment: The MIT licence, in the source's LICENSE file; Debian names it Expat.\n"
       "\n"
       "License: Expat\n"
       " ${terms}\n")
paddleball_write_if_changed(${paddleball_debian_docs}/copyright "${copyright}")

# ---- changelog. The lines are made a CMake list: their semicolons and
# brackets, which lists treat apart, are swapped for control characters first
# and back at the end.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md markdown)
string(ASCII 1 semicolon)
string(ASCII 2 open)
string(ASCII 3 close)
string(REPLACE ";" "${semicolon}" markdown "${markdown}")
string(REPLACE "[" "${open}" markdown "${markdown}")
string(REPLACE "]" "${close}" markdown "${markdown}")
string(REPLACE "\n" ";" lines "${markdown}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(changelog "")
set(trailer "")
set(latest "")

# An item's text as AppStream markup: code spans kept as code, links as their
# text, and the characters XML reserves escaped.
function(paddleball_appstream_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REGEX REPLACE "`([^`]*)`" "<code>\\1</code>" text "${text}")
  string(REGEX REPLACE "${open}([^${close}]*)${close}\\([^)]*\\)" "\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set(releases "")
set(release_notes "")  # the version's headings and lists so far
set(item "")           # the item being read, its lines joined
set(in_list FALSE)
macro(paddleball_end_item)
  if(NOT item STREQUAL "")
    paddleball_appstream_text("${item}" item)
    string(APPEND release_notes "          <li>${item}</li>\n")
    set(item "")
  endif()
endmacro()
macro(paddleball_end_list)
  paddleball_end_item()
  if(in_list)
    string(APPEND release_notes "        </ul>\n")
    set(in_list FALSE)
  endif()
endmacro()
macro(paddleball_end_release)
  paddleball_end_list()
  if(NOT release_notes STREQUAL "")
    string(APPEND releases "      <description>\n${release_notes}      </description>\n")
    set(release_notes "")
  endif()
  if(NOT releases STREQUAL "")
    string(APPEND releases "    </release>\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ${open}([^${close}]+)${close} - ([0-9]+)-([0-9]+)-([0-9]+)$")
    set(version ${CMAKE_MATCH_1})
    paddleball_end_release()
    string(APPEND releases "    <release version=\"${version}\" date=\"${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}\">\n")
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3} + 0")
    math(EXPR day "${CMAKE_MATCH_4} + 0")
    if(latest STREQUAL "")
      set(latest ${version})
    endif()
    paddleball_day_of_week(${year} ${month} ${day} weekday)
    math(EXPR index "${month} - 1")
    list(GET months ${index} month_name)
    if(day LESS 10)
      set(day "0${day}")
    endif()
    string(APPEND changelog "${trailer}paddleball (${version}) unstable; urgency=medium\n")
    set(trailer "\n -- ${paddleball_maintainer}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
  elseif(trailer STREQUAL "")
    # the introduction, before the first version
  elseif(line MATCHES "^### (.+)$")
    string(APPEND changelog "\n  ${CMAKE_MATCH_1}:\n")
    paddleball_end_list()
    paddleball_appstream_text("${CMAKE_MATCH_1}" heading)
    string(APPEND release_notes "        <p>${heading}</p>\n")
  elseif(line MATCHES "^- (.+)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    set(text "${CMAKE_MATCH_1}")
    paddleball_end_item()
    if(NOT in_list)
      string(APPEND release_notes "        <ul>\n")
      set(in_list TRUE)
    endif()
    set(item "${text}")
  elseif(line MATCHES "^  +(.+)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    string(APPEND item " ${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: a line of a form Debian's changelog is not made from:\n${line}")
  endif()
endforeach()
string(APPEND changelog "${trailer}")
string(STRIP "${changelog}" changelog)
paddleball_end_release()
foreach(text changelog releases)
  string(REPLACE "${semicolon}" ";" ${text} "${${text}}")
  string(REPLACE "${open}" "[" ${text} "${${text}}")
  string(REPLACE "${close}" "]" ${text} "${${text}}")
endforeach()
set(paddleball_appstream_releases "${releases}")
if(NOT latest STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's latest version is '${latest}', the project's ${PROJECT_VERSION}: "
                  "the Debian package's changelog will not match it")
endif()
paddleball_write_if_changed(${paddleball_debian_docs}/changelog "${changelog}\n")
