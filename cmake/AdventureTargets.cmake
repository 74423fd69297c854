# Helpers that turn a folder of sources into a target, so that adding a file
# needs no edit here.

# adv_glob_sources(out dir [EXCLUDE part...]): every .cpp and .c under dir
# (relative to the source tree), less the sub-folders or files named
# (relative to dir) after EXCLUDE.
function(adv_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  set(srcs)
  foreach(src ${found})
    set(keep TRUE)
    foreach(part ${ARG_EXCLUDE})
      set(left_out ${CMAKE_SOURCE_DIR}/${dir}/${part})
      cmake_path(IS_PREFIX left_out ${src} NORMALIZE inside)
      if(inside)
        set(keep FALSE)
      endif()
    endforeach()
    if(keep)
      list(APPEND srcs ${src})
    endif()
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# adv_library(name dir [EXCLUDE part...]): a library of the sources that
# adv_glob_sources finds.
function(adv_library name dir)
  adv_glob_sources(srcs ${dir} ${ARGN})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${ADV_INCLUDE_DIRS})
    target_compile_options(${name} PRIVATE -fno-exceptions)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ADV_INCLUDE_DIRS})
  endif()
endfunction()

# Link a dependency whichever kind of library the target turned out to be.
function(adv_link name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# adv_program(name main.cpp lib): a program, built only once its entry exists.
function(adv_program name main lib)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${main})
    add_executable(${name} ${CMAKE_SOURCE_DIR}/${main})
    target_link_libraries(${name} PRIVATE ${lib})
  endif()
endfunction()
