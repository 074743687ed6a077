# oneTBB's parallel_for is the peer of the task schedulers (benchmark only).
find_package(TBB REQUIRED)
target_link_libraries(bench_${name} PRIVATE TBB::tbb)
