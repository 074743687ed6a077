# Assimp's PLY import is the peer of the cooked geometry load (benchmark only).
find_package(assimp REQUIRED)
target_link_libraries(bench_${name} PRIVATE assimp::assimp)
