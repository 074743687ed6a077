# Plain Bullet is the peer of the engine's physics world (benchmark only).
target_link_libraries(bench_${name} PRIVATE PkgConfig::BULLET)
