# Runs the two generators of the decoder's generated sources into OUTPUT.
# With COMPARE (the committed folder) set, it then fails unless each file
# it wrote equals the committed one.
#   cmake -DCODEBOOKS=<gen_codebooks> -DCONSTANTS=<gen_decoder_constants>
#         -DOUTPUT=<folder> [-DCOMPARE=<folder>] -P decoder_sources.cmake
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${CODEBOOKS} ${OUTPUT}/CodeTables.cpp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gen_codebooks failed: ${result}")
endif()
# It reports the orthonormality of each stage on standard error.
execute_process(COMMAND ${CONSTANTS} ${OUTPUT} RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gen_decoder_constants failed: ${result}\n${report}")
endif()
if(DEFINED COMPARE)
  foreach(name CodeTables.cpp DecoderConstants.h DecoderConstants.cpp)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${COMPARE}/${name}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      message(FATAL_ERROR "${COMPARE}/${name} is not what its generator writes now; "
                          "rewrite it with: cmake --build <build folder> --target regenerate")
    endif()
  endforeach()
endif()
