# The lowercase links of an install, in a scratch folder:
#   cmake -DWORK=<folder> -DSCRIPT=<cmake/lowercase-link.cmake> -P lowercase_link_test.cmake
include(${SCRIPT})
file(REMOVE_RECURSE "${WORK}")

function(fail)
  message(FATAL_ERROR ${ARGN})
endfunction()
# A folder with the installed file <name> holding "program".
function(installed dir name)
  file(WRITE "${dir}/${name}" "program")
endfunction()
function(expect_link path target)
  if(NOT IS_SYMLINK "${path}")
    fail("${path} is not a link")
  endif()
  file(READ_SYMLINK "${path}" found)
  if(NOT found STREQUAL target)
    fail("${path} links to ${found}, not ${target}")
  endif()
endfunction()
function(expect_content path content)
  if(IS_SYMLINK "${path}")
    fail("${path} was made a link")
  endif()
  file(READ "${path}" found)
  if(NOT found STREQUAL content)
    fail("${path} holds '${found}', not '${content}'")
  endif()
endfunction()

# A first install, then the same again: the link, listed in the manifest.
set(CMAKE_INSTALL_PREFIX "${WORK}/fresh")
installed("${WORK}/fresh/bin" Morvane)
foreach(round 1 2)
  set(CMAKE_INSTALL_MANIFEST_FILES)
  morvane_lowercase_link(bin Morvane)
  expect_link("${WORK}/fresh/bin/morvane" Morvane)
  if(NOT CMAKE_INSTALL_MANIFEST_FILES STREQUAL "${WORK}/fresh/bin/morvane")
    fail("round ${round}: the manifest lists '${CMAKE_INSTALL_MANIFEST_FILES}'")
  endif()
endforeach()
expect_content("${WORK}/fresh/bin/Morvane" "program")

# An absolute folder, as a manual page folder may be given.
installed("${WORK}/abs/man1" Morvane.1)
morvane_lowercase_link("${WORK}/abs/man1" Morvane.1)
expect_link("${WORK}/abs/man1/morvane.1" Morvane.1)

# A staged install: under DESTDIR, and listed without it, as the manifest
# lists the program.
set(ENV{DESTDIR} "${WORK}/stage")
set(CMAKE_INSTALL_PREFIX /usr)
installed("${WORK}/stage/usr/bin" Morvane)
set(CMAKE_INSTALL_MANIFEST_FILES)
morvane_lowercase_link(bin Morvane)
expect_link("${WORK}/stage/usr/bin/morvane" Morvane)
if(NOT CMAKE_INSTALL_MANIFEST_FILES STREQUAL "/usr/bin/morvane")
  fail("staged: the manifest lists '${CMAKE_INSTALL_MANIFEST_FILES}'")
endif()
set(ENV{DESTDIR})

# A folder whose names are not case-sensitive shows the program under the
# lowercase name too (here the same file under a second name): the program
# stays as it is.
set(CMAKE_INSTALL_PREFIX "${WORK}/caseless")
installed("${WORK}/caseless/bin" Morvane)
file(CREATE_LINK "${WORK}/caseless/bin/Morvane" "${WORK}/caseless/bin/morvane")
set(CMAKE_INSTALL_MANIFEST_FILES)
morvane_lowercase_link(bin Morvane)
expect_content("${WORK}/caseless/bin/Morvane" "program")
expect_content("${WORK}/caseless/bin/morvane" "program")
if(CMAKE_INSTALL_MANIFEST_FILES)
  fail("the manifest lists '${CMAKE_INSTALL_MANIFEST_FILES}' for a file that the install did not make")
endif()

# What the install did not make stays: a file of the user's, a link to
# something else, a link to nothing.
set(CMAKE_INSTALL_PREFIX "${WORK}/taken")
installed("${WORK}/taken/a" Morvane)
file(WRITE "${WORK}/taken/a/morvane" "the user's own")
morvane_lowercase_link(a Morvane)
expect_content("${WORK}/taken/a/morvane" "the user's own")
installed("${WORK}/taken/b" Morvane)
installed("${WORK}/taken/b" Other)
file(CREATE_LINK Other "${WORK}/taken/b/morvane" SYMBOLIC)
morvane_lowercase_link(b Morvane)
expect_link("${WORK}/taken/b/morvane" Other)
installed("${WORK}/taken/c" Morvane)
file(CREATE_LINK Missing "${WORK}/taken/c/morvane" SYMBOLIC)
morvane_lowercase_link(c Morvane)
expect_link("${WORK}/taken/c/morvane" Missing)
