# The meta classes start as the tests start them; the floor builder is the navigation tests'.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
