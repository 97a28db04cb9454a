# Copies FROM to TO unless TO exists.
#   cmake -DFROM=<file> -DTO=<file> -P copy_if_absent.cmake
if(NOT EXISTS ${TO})
  get_filename_component(dir ${TO} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${FROM} ${TO})
endif()
