# Cal3D (libcal3d12-dev) is the peer of the animation sampling and blending (benchmark only).
find_library(Q_CAL3D_LIBRARY NAMES cal3d REQUIRED)
target_link_libraries(bench_${name} PRIVATE ${Q_CAL3D_LIBRARY})
