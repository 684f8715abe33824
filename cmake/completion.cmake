# Writes the shell completion files from the built tool (adresar-tool --completion):
#   cmake -DTOOL=... -DOUT_DIR=... -P cmake/completion.cmake
foreach(shell bash zsh)
  if(shell STREQUAL "bash")
    set(file "${OUT_DIR}/adresar-tool")
  else()
    set(file "${OUT_DIR}/_adresar-tool")
  endif()
  execute_process(COMMAND "${TOOL}" --completion ${shell} OUTPUT_FILE "${file}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${TOOL} --completion ${shell} failed: ${failed}")
  endif()
endforeach()
