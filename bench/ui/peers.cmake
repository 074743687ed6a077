# The glyph-quad drawer is shared with the label fuzzer (tests/ui/toolkit).
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The localised-text bench writes its files with the resource tool's family writer and compares
# with glibc's gettext on a catalog made by msgfmt (package gettext).
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools/qrsc)
# Dear ImGui (package libimgui-dev) draws the same rectangles and texts as the tool UI's windows and
# labels (benchmark only).
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
target_link_libraries(bench_${name} PRIVATE PkgConfig::IMGUI)
