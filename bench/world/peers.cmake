# The meta classes start as the tests start them.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Plain Bullet is the peer of the height map's collision (benchmark only).
target_link_libraries(bench_${name} PRIVATE PkgConfig::BULLET)
