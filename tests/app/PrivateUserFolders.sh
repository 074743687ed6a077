# Sourced by every test that runs the program: HOME and the XDG folders (settings, saves, profiles,
# caches, the single-instance lock) and the temporary folder become folders of this test alone,
# removed when it ends. Tests running side by side never share user data nor stand in each other's
# way. Sets q_user_root; a script that needs its own cleanup at exit calls it from its own trap
# through q_remove_user_folders.
q_user_root=$(mktemp -d "${TMPDIR:-/tmp}/qTestUser.XXXXXX") || { echo "FAIL: no private user folder"; exit 1; }
q_remove_user_folders() { rm -rf "$q_user_root"; }
trap q_remove_user_folders EXIT
export HOME="$q_user_root/home" XDG_CONFIG_HOME="$q_user_root/config" XDG_DATA_HOME="$q_user_root/data" \
    XDG_CACHE_HOME="$q_user_root/cache" XDG_STATE_HOME="$q_user_root/state" \
    XDG_RUNTIME_DIR="$q_user_root/runtime" TMPDIR="$q_user_root/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$q_user_root" "$XDG_RUNTIME_DIR"
