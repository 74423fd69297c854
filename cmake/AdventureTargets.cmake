# Helpers that turn a folder of sources into a target, so that adding a file
# needs no edit here.

# adv_library(name dir [INCLUDE_REGEX re] [EXCLUDE_REGEX re])
function(adv_library name dir)
  cmake_parse_arguments(ARG "" "INCLUDE_REGEX;EXCLUDE_REGEX" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(ARG_INCLUDE_REGEX)
    list(FILTER srcs INCLUDE REGEX "${ARG_INCLUDE_REGEX}")
  endif()
  if(ARG_EXCLUDE_REGEX)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
  endif()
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
