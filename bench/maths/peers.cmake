# GLM (header only) is the peer of the engine's matrices and quaternions (benchmark only).
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${GLM_INCLUDE_DIR})
# Bullet's header-only box tests (btAabbUtil2.h) are the peer of the shape tests.
find_path(BULLET_INCLUDE_DIR LinearMath/btAabbUtil2.h PATH_SUFFIXES bullet REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${BULLET_INCLUDE_DIR})
# meshoptimizer's unorm quantiser is the peer of the range quantiser (benchmark only).
find_path(MESHOPT_INCLUDE_DIR meshoptimizer.h REQUIRED)
find_library(MESHOPT_LIBRARY meshoptimizer REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${MESHOPT_INCLUDE_DIR})
target_link_libraries(bench_${name} PRIVATE ${MESHOPT_LIBRARY})
