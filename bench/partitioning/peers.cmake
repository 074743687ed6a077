# Bullet's dynamic AABB tree (btDbvt) is the peer of the spatial partitions (benchmark only).
find_path(BULLET_INCLUDE_DIR BulletCollision/BroadphaseCollision/btDbvt.h PATH_SUFFIXES bullet REQUIRED)
find_library(BULLET_COLLISION_LIBRARY BulletCollision REQUIRED)
find_library(BULLET_LINEARMATH_LIBRARY LinearMath REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${BULLET_INCLUDE_DIR})
target_link_libraries(bench_${name} PRIVATE ${BULLET_COLLISION_LIBRARY} ${BULLET_LINEARMATH_LIBRARY})
