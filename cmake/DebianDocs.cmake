# The two files Debian asks of every package, in /usr/share/doc/paddleball/,
# made at configure time from the files people read:
# - copyright, in Debian's machine-readable form (DEP-5), from LICENSE;
# - changelog, in Debian's changelog form, from CHANGELOG.md (Keep a
#   Changelog): each "## [VERSION] - DATE" section becomes an entry, its
#   "### Added" headings and "- " items indented as Debian's entries are.
# Both are written to paddleball_debian_docs (a folder in the build tree),
# and written again only when they change.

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
foreach(line IN LISTS lines)
  if(line MATCHES "^## ${open}([^${close}]+)${close} - ([0-9]+)-([0-9]+)-([0-9]+)$")
    set(version ${CMAKE_MATCH_1})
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
  elseif(line MATCHES "^- (.+)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.+)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: a line of a form Debian's changelog is not made from:\n${line}")
  endif()
endforeach()
string(APPEND changelog "${trailer}")
string(STRIP "${changelog}" changelog)
string(REPLACE "${semicolon}" ";" changelog "${changelog}")
string(REPLACE "${open}" "[" changelog "${changelog}")
string(REPLACE "${close}" "]" changelog "${changelog}")
if(NOT latest STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's latest version is '${latest}', the project's ${PROJECT_VERSION}: "
                  "the Debian package's changelog will not match it")
endif()
paddleball_write_if_changed(${paddleball_debian_docs}/changelog "${changelog}\n")
