# FindUtil: the library of openpty and forkpty, which the tests and the tick
# benchmark open pseudo-terminals with, as the imported target Util::Util.
#
# glibc before 2.34 keeps them in libutil; later glibc, macOS and the BSDs in
# the C library itself (glibc still ships an empty libutil for old links).
# Where no libutil is found, Util::Util is an empty target.
find_library(Util_LIBRARY NAMES util)
mark_as_advanced(Util_LIBRARY)
if(NOT TARGET Util::Util)
  if(Util_LIBRARY)
    add_library(Util::Util UNKNOWN IMPORTED)
    set_target_properties(Util::Util PROPERTIES IMPORTED_LOCATION "${Util_LIBRARY}")
  else()
    add_library(Util::Util INTERFACE IMPORTED)
  endif()
endif()
set(Util_FOUND TRUE)
