# SPDX-License-Identifier: MIT
# The maintainer of the .deb, looked up when the package is made, so that a DEBEMAIL or a git
# identity set after the build was configured counts: the configured one if any, else Debian's
# DEBEMAIL ("Name <address>", or an address with the name in DEBFULLNAME), else git's user.name
# and user.email. Empty when none is known.
function(pairtable_find_maintainer out configured source_dir)
  set(maintainer "${configured}")
  if(maintainer STREQUAL "")
    if("$ENV{DEBEMAIL}" MATCHES "<")
      set(maintainer "$ENV{DEBEMAIL}")
    elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
      set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
    else()
      find_program(git_command git)
      if(git_command)
        execute_process(COMMAND ${git_command} config user.name WORKING_DIRECTORY ${source_dir}
                        OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${git_command} config user.email WORKING_DIRECTORY ${source_dir}
                        OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT git_name STREQUAL "" AND NOT git_email STREQUAL "")
          set(maintainer "${git_name} <${git_email}>")
        endif()
      endif()
    endif()
  endif()
  set(${out} "${maintainer}" PARENT_SCOPE)
endfunction()
