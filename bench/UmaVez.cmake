# Runs every benchmark of BENCH once on the small fixtures (TOLV_BENCH_PEQUENO), keeping the fixture
# databases in CACHE; fails when the program fails or a benchmark stops on an error. Without the
# tests' Firebird server (TOLV_TESTE_SERVIDOR) the several-terminals benchmark is left out, as the
# server tests are.
set(ENV{TOLV_BENCH_PEQUENO} 1)
set(ENV{TOLV_BENCH_CACHE} ${CACHE})
set(ENV{QT_QPA_PLATFORM} offscreen)
file(MAKE_DIRECTORY ${CACHE})
set(filtro .)
if("$ENV{TOLV_TESTE_SERVIDOR}" STREQUAL "")
  set(filtro -BM_EstoqueServidor)
endif()
execute_process(COMMAND ${BENCH} --benchmark_min_time=0.0001 --benchmark_filter=${filtro}
                RESULT_VARIABLE resultado OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
message("${saida}")
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "the benchmarks ended with ${resultado}")
endif()
if(saida MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "a benchmark stopped on an error")
endif()
