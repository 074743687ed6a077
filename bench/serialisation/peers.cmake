# RapidJSON (header only) is the peer of the object text loader (benchmark only).
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
target_include_directories(bench_${name} SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
# The meta classes start as the tests start them.
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
