# Shared by the geometry tool's script tests (sourced): a scratch folder removed at exit, the
# failure report with the last command's output, and line counts of an OBJ file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- output"
    echo "$out"
    exit 1
}

lines() { grep -c "^$1 " "$2"; }
