# zlib's crc32 is the peer of the engine's CRC-32 (benchmark only).
find_package(ZLIB REQUIRED)
target_link_libraries(bench_${name} PRIVATE ZLIB::ZLIB)
