# Runs the catalogue generator and compares its output with the checked-in catalogue.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${DADOS} ${GERADO} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "gerar_servicos.py falhou: ${_rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GERADO} ${ESPERADO} RESULT_VARIABLE _diferente)
if(NOT _diferente EQUAL 0)
  message(FATAL_ERROR "O catálogo gravado difere do gerado a partir de ${DADOS}")
endif()
