# The physics module's Bullet world and character are the peers of the character physic (benchmark only).
target_link_libraries(bench_${name} PRIVATE PkgConfig::BULLET)
