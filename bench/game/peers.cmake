# The game frame bench shares the render frame bench's rig and draws with OpenGL; the physics
# module's Bullet world and character are the peers of the character physic (benchmark only).
target_link_libraries(bench_${name} PRIVATE PkgConfig::EPOXY PkgConfig::BULLET)
# The meta classes start as the tests start them; the rig's header lives with the render benches.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench/render)
