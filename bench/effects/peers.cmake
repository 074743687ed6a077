# The meta classes start as the tests start them.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
