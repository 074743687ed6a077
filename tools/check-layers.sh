#!/usr/bin/env bash
# Fails when a source under src/ includes a folder above its own layer (which also rules out
# cycles between folders), when an operating-system header appears outside src/platform, or when
# an OpenGL header appears outside src/render/gl and src/platform (which loads the entry points).
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest layer first; a folder may include itself and the folders before it.
layers="platform kernel maths meta serialisation app resources partitioning render
        game_framework game_objects entity animation cameras input physics audio_video effects
        cinematics world navigation ui samples game main"

os_headers='unistd\.h|pthread\.h|sched\.h|semaphore\.h|signal\.h|csignal|sys/[a-z_/]+\.h|dirent\.h|fcntl\.h|poll\.h|spawn\.h|dlfcn\.h|pwd\.h|grp\.h|termios\.h|execinfo\.h|backtrace\.h|SDL[0-9]*(/[A-Za-z_]+)?\.h|hidapi(/[a-z_]+)?\.h|linux/[a-z_]+\.h'
gl_headers='epoxy/[a-z_]+\.h|GL/[a-z_]+\.h|EGL/[a-z_]+\.h'

find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
  | xargs -0 grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
  | awk -v layers="$layers" -v os="^($os_headers)\$" -v gl="^($gl_headers)\$" '
      BEGIN { n = split(layers, order, /[[:space:]]+/); for (i = 1; i <= n; ++i) rank[order[i]] = i }
      {
        split($0, part, ":"); file = part[1]; line = part[2]
        split(file, dirs, "/"); folder = dirs[2]
        if (!(folder in rank)) { if (!(folder in told)) { print file ": folder \"" folder "\" has no place in the layer order"; told[folder] = 1; bad++ } next }
        if (match($0, /"[^"]+"/)) {
          target = substr($0, RSTART + 1, RLENGTH - 2); split(target, t, "/"); used = t[1]
          if ((used in rank) && rank[used] > rank[folder]) {
            print file ":" line ": \"" folder "\" includes \"" target "\" from the higher layer \"" used "\""; bad++
          }
        } else if (folder != "platform" && match($0, /<[^>]+>/)) {
          header = substr($0, RSTART + 1, RLENGTH - 2)
          if (header ~ os) { print file ":" line ": operating-system header <" header "> outside src/platform"; bad++ }
          else if (header ~ gl && file !~ /^src\/render\/gl\//) {
            print file ":" line ": OpenGL header <" header "> outside src/render/gl"; bad++
          }
        }
      }
      END { if (bad) { print "layer check: " bad " violation(s)"; exit 1 } print "layer check: passed" }'
