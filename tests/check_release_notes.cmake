# SPDX-License-Identifier: MIT
# Fails unless the newest entry of each change log is the project's
# VERSION: the first "## X.Y.Z" heading of CHANGES and the first line,
# "logtable (X.Y.Z) ...", of the Debian changelog DEBIAN_CHANGELOG; and
# unless each manual page of MAN_PAGES (a list) names "logtable X.Y.Z" on
# its .TH line, dated as the newest entry of CHANGES. A version moved
# without its entries, an entry without the version, or a page dated
# otherwise, fails.
#   cmake -DVERSION=... -DCHANGES=... -DDEBIAN_CHANGELOG=... -DMAN_PAGES=a;b -P check_release_notes.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${CHANGES}" headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\([0-9]+-[0-9]+-[0-9]+\\)$")
  message(FATAL_ERROR "${CHANGES}: the newest heading is \"${newest}\", not \"## X.Y.Z (YYYY-MM-DD)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGES}: the newest entry is ${CMAKE_MATCH_1}, the project ${VERSION}")
endif()
string(REGEX REPLACE "^.*\\(([0-9-]+)\\)$" "\\1" newest_date "${newest}")
file(STRINGS "${DEBIAN_CHANGELOG}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^logtable \\(([^)]+)\\) ")
  message(FATAL_ERROR "${DEBIAN_CHANGELOG}: the first line is \"${first}\", not \"logtable (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${DEBIAN_CHANGELOG}: the newest entry is ${CMAKE_MATCH_1}, the project ${VERSION}")
endif()
foreach(page IN LISTS MAN_PAGES)
  file(STRINGS "${page}" title REGEX "^\\.TH ")
  if(NOT title MATCHES "^\\.TH [^ ]+ [0-9] ([0-9-]+) \"logtable ([^\"]+)\"")
    message(FATAL_ERROR "${page}: no .TH line naming \"logtable VERSION\": \"${title}\"")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL VERSION)
    message(FATAL_ERROR "${page}: its .TH line names logtable ${CMAKE_MATCH_2}, the project is at ${VERSION}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL newest_date)
    message(FATAL_ERROR "${page}: dated ${CMAKE_MATCH_1} on its .TH line, the newest entry of ${CHANGES} ${newest_date}")
  endif()
endforeach()
message("CHANGES.md, debian/changelog and the manual pages are at ${VERSION}")
