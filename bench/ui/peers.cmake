# The glyph-quad drawer is shared with the label fuzzer (tests/ui/toolkit).
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
