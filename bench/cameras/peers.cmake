# GLM (header only) is the peer of the camera matrices: lookAt, perspective, ortho, inverse.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${GLM_INCLUDE_DIR})
