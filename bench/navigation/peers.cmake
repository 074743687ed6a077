# The meta classes start as the tests start them; the floor builder is the navigation tests'.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Bullet's dynamic AABB tree (btDbvt) is the peer of the point networks (benchmark only).
target_link_libraries(bench_${name} PRIVATE PkgConfig::BULLET)
