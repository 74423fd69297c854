# Runs the constants generator into a scratch folder and fails unless its
# output equals the committed generated sources.
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "generator failed: ${result}")
endif()
foreach(name DecoderConstants.h DecoderConstants.cpp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${COMMITTED}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} is not the generator's current output; run build/tests/gen_decoder_constants ${COMMITTED}")
  endif()
endforeach()
