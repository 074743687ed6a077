# Qhull (reentrant libqhull_r, libqhull-dev) is the peer of the convex hull builder (benchmark only).
find_path(QHULL_R_INCLUDE_DIR libqhull_r/libqhull_r.h REQUIRED)
find_library(QHULL_R_LIBRARY qhull_r REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${QHULL_R_INCLUDE_DIR})
target_link_libraries(bench_${name} PRIVATE ${QHULL_R_LIBRARY})
# meshoptimizer (libmeshoptimizer-dev) is the peer of mesh simplification (benchmark only).
find_path(MESHOPT_INCLUDE_DIR meshoptimizer.h REQUIRED)
find_library(MESHOPT_LIBRARY meshoptimizer REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${MESHOPT_INCLUDE_DIR})
target_link_libraries(bench_${name} PRIVATE ${MESHOPT_LIBRARY})
# Bullet's dynamic AABB tree (btDbvt) is the peer of the spatial partitions (benchmark only).
find_path(BULLET_INCLUDE_DIR BulletCollision/BroadphaseCollision/btDbvt.h PATH_SUFFIXES bullet REQUIRED)
find_library(BULLET_COLLISION_LIBRARY BulletCollision REQUIRED)
find_library(BULLET_LINEARMATH_LIBRARY LinearMath REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${BULLET_INCLUDE_DIR})
target_link_libraries(bench_${name} PRIVATE ${BULLET_COLLISION_LIBRARY} ${BULLET_LINEARMATH_LIBRARY})
