# SPDX-License-Identifier: MIT
# The version a build says it is, worked out when it is configured. The release number is the one
# in project() (CMakeLists.txt). A git checkout that is not the commit where that number last
# changed adds what code it is, as 0.3.0+100.gcbd3579: the commits since then and the commit's
# short hash, which need no tags, and .dirty where tracked files have uncommitted changes. With no
# history of its own (a shallow clone, an unpacked tree) it is the release number alone, or else
# what a source release recorded in its VERSION file when it was made.
#
# Also the time the code is from, for packages that give the same bytes every time they are made:
# the commit's, or the source release's.
#
# As a script it prints the version of the committed tree (what make dist packs) and that
# commit's time: cmake -DSOURCE_DIR=dir -P cmake/version.cmake

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Sets, in the caller: <prefix>_VERSION, the whole version; <prefix>_COMMITS, the commits since
# the release (0 where unknown); <prefix>_TIME, the code's time as seconds since 1970, or empty
# where unknown. COMMITTED leaves uncommitted changes out of account.
function(pairtable_describe_version prefix release source_dir)
  cmake_parse_arguments(arg "COMMITTED" "" "" ${ARGN})
  set(version ${release})
  set(commits 0)
  set(time "")
  set(git_dir "")
  find_program(PAIRTABLE_GIT git)
  mark_as_advanced(PAIRTABLE_GIT)
  if(PAIRTABLE_GIT)
    # Only a clone of this tree counts, not one that merely holds an unpacked copy of it.
    execute_process(COMMAND ${PAIRTABLE_GIT} rev-parse --show-toplevel --is-shallow-repository --absolute-git-dir
                    WORKING_DIRECTORY ${source_dir} RESULT_VARIABLE failed OUTPUT_VARIABLE answer
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH ${source_dir} real_source_dir)
    if(NOT failed)
      string(REPLACE "\n" ";" answer "${answer}")
      list(LENGTH answer answers)
      if(answers EQUAL 3)
        list(GET answer 0 top_level)
        list(GET answer 1 shallow)
        list(GET answer 2 git_dir)
        file(REAL_PATH ${top_level} top_level)
        if(NOT top_level STREQUAL real_source_dir)
          set(git_dir "")
        endif()
      endif()
    endif()
  endif()

  if(NOT git_dir STREQUAL "")
    macro(git out)
      execute_process(COMMAND ${PAIRTABLE_GIT} ${ARGN} WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE ${out}
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endmacro()
    git(time log -1 --format=%ct HEAD)
    # A shallow clone cannot say how far it is from the release.
    if(NOT shallow STREQUAL "true")
      git(release_commit log -1 --format=%H "-Sproject(pairtable VERSION ${release}" -- CMakeLists.txt)
      if(release_commit STREQUAL "")
        git(commits rev-list --count HEAD)
      else()
        git(commits rev-list --count ${release_commit}..HEAD)
      endif()
      set(dirty FALSE)
      if(NOT arg_COMMITTED)
        execute_process(COMMAND ${PAIRTABLE_GIT} diff --quiet HEAD -- WORKING_DIRECTORY ${source_dir}
                        RESULT_VARIABLE changed OUTPUT_QUIET ERROR_QUIET)
        if(changed)
          set(dirty TRUE)
          # Their changes undone, the build is configured again, and clean.
          git(changed_files diff --name-only HEAD --)
          string(REPLACE "\n" ";" changed_files "${changed_files}")
          foreach(file IN LISTS changed_files)
            if(EXISTS ${source_dir}/${file})
              list(APPEND changed_paths ${source_dir}/${file})
            endif()
          endforeach()
          if(changed_paths AND NOT CMAKE_SCRIPT_MODE_FILE)
            set_property(DIRECTORY ${source_dir} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changed_paths})
          endif()
        endif()
      endif()
      if(commits GREATER 0 OR dirty)
        git(hash rev-parse --short=7 HEAD)
        set(version "${release}+${commits}.g${hash}")
        if(dirty)
          string(APPEND version ".dirty")
        endif()
      endif()
    endif()
    # A commit, a change of branch or a change staged configures the build again.
    git(head_ref symbolic-ref -q HEAD)
    if(head_ref STREQUAL "")
      set(head_ref HEAD)
    endif()
    git(watched rev-parse --path-format=absolute --git-path HEAD --git-path index --git-path packed-refs
                --git-path ${head_ref})
    string(REPLACE "\n" ";" watched "${watched}")
    foreach(file IN LISTS watched)
      if(EXISTS ${file} AND NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY ${source_dir} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      endif()
    endforeach()
  elseif(EXISTS ${source_dir}/VERSION)
    # A source release: "version V" and "time T", as make dist wrote them.
    file(STRINGS ${source_dir}/VERSION recorded REGEX "^(version|time) ")
    foreach(line IN LISTS recorded)
      if(line MATCHES "^version (.+)$")
        set(version ${CMAKE_MATCH_1})
      elseif(line MATCHES "^time ([0-9]+)$")
        set(time ${CMAKE_MATCH_1})
      endif()
    endforeach()
    string(REPLACE "." "\\." release_pattern "${release}")
    if(NOT version MATCHES "^${release_pattern}(\\+([0-9]+)\\.g[0-9a-f]+)?$")
      message(FATAL_ERROR "VERSION names ${version}, not a version of release ${release}")
    endif()
    if(CMAKE_MATCH_2)
      set(commits ${CMAKE_MATCH_2})
    endif()
    if(NOT CMAKE_SCRIPT_MODE_FILE)
      set_property(DIRECTORY ${source_dir} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_dir}/VERSION)
    endif()
  endif()
  set(${prefix}_VERSION ${version} PARENT_SCOPE)
  set(${prefix}_COMMITS ${commits} PARENT_SCOPE)
  set(${prefix}_TIME "${time}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=dir -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  file(STRINGS ${SOURCE_DIR}/CMakeLists.txt project_line REGEX "^project\\(pairtable VERSION [0-9.]+")
  if(NOT project_line MATCHES "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "no release number in ${SOURCE_DIR}/CMakeLists.txt")
  endif()
  pairtable_describe_version(source ${CMAKE_MATCH_1} ${SOURCE_DIR} COMMITTED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${source_VERSION} ${source_TIME}")
endif()
