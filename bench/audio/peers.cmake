# The peer is plain libvorbisfile; the 10 s input is encoded with the resource tool's tone encoder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
target_link_libraries(bench_${name} PRIVATE PkgConfig::BENCH_VORBIS)
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools/qrsc)
# The video peer: plain libogg and libtheora over the sample video the resource tool writes.
pkg_check_modules(BENCH_THEORA REQUIRED IMPORTED_TARGET theoradec ogg)
target_link_libraries(bench_${name} PRIVATE PkgConfig::BENCH_THEORA)
target_compile_definitions(bench_${name} PRIVATE
  Q_SAMPLE_VIDEO="${PROJECT_SOURCE_DIR}/data/TiklinsResources/samples/videos/small.ogv")
