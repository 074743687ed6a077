# SQLite is the peer of durable save files (benchmark only).
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_${name} PRIVATE SQLite::SQLite3)
# The meta classes start as the tests start them.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Levels of 1k, 10k and 100k dummies in both forms for the level scaling benchmark, written by the
# resource tool into the build folder ($Q_BENCH_LEVELS_DIR points elsewhere at run time).
set(q_bench_levels ${CMAKE_BINARY_DIR}/bench-levels)
set(q_bench_level_files)
foreach(count 1000 10000 100000)
  list(APPEND q_bench_level_files ${q_bench_levels}/Dummies_${count}.level.ot ${q_bench_levels}/Dummies_${count}.level.ob)
endforeach()
add_custom_command(OUTPUT ${q_bench_level_files}
  COMMAND qrsc mkscalelevels ${q_bench_levels}
  DEPENDS qrsc
  COMMENT "Benchmark levels: 1k, 10k and 100k dummies"
  VERBATIM)
add_custom_target(bench-levels DEPENDS ${q_bench_level_files})
add_dependencies(bench_${name} bench-levels)
target_compile_definitions(bench_${name} PRIVATE Q_BENCH_LEVELS_DIR="${q_bench_levels}")
