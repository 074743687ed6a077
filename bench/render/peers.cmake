# Assimp's PLY import is the peer of the cooked geometry load (benchmark only).
find_package(assimp REQUIRED)
target_link_libraries(bench_${name} PRIVATE assimp::assimp)
# Embree's occlusion query is the peer of the light-map ray octree (benchmark only).
find_package(embree 3 REQUIRED CONFIG)
target_link_libraries(bench_${name} PRIVATE embree)
# The deferred frame bench draws with OpenGL itself (its minimal forward peer).
target_link_libraries(bench_${name} PRIVATE PkgConfig::EPOXY)
# The meta classes start as the tests start them.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
