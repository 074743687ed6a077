# SQLite is the peer of durable save files (benchmark only).
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_${name} PRIVATE SQLite::SQLite3)
# The meta classes start as the tests start them.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
