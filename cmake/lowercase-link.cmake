# Run by `cmake --install` once the program and its manual page are in
# place: installs <folder>/<name in lowercase> as a link to <folder>/<name>.
# Whatever already answers to the lowercase name is left alone: in a folder
# whose names are not case-sensitive that is <name> itself, and anything
# else there is not the install's to replace.
function(morvane_lowercase_link folder name)
  if(IS_ABSOLUTE "${folder}")
    set(installed "${folder}")
  else()
    set(installed "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  # The manifest names files as installed, without the staging DESTDIR.
  string(TOLOWER "${name}" lower)
  set(listed "${installed}/${lower}")
  set(dir "$ENV{DESTDIR}${installed}")
  set(link "${dir}/${lower}")

  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" target)
    if(target STREQUAL name)
      message(STATUS "Up-to-date: ${link}")
      set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${listed}" PARENT_SCOPE)
      return()
    endif()
  endif()
  if(EXISTS "${link}" OR IS_SYMLINK "${link}")
    if(EXISTS "${link}")
      file(SHA256 "${link}" found)
      file(SHA256 "${dir}/${name}" installed)
      if(found STREQUAL installed)
        # The same file (or a copy of it): the lowercase name works already.
        return()
      endif()
    endif()
    message(STATUS "Not replacing: ${link} (not a link to ${name})")
    return()
  endif()

  message(STATUS "Installing: ${link} -> ${name}")
  file(CREATE_LINK "${name}" "${link}" SYMBOLIC)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${listed}" PARENT_SCOPE)
endfunction()
