# Fast travel to a quest hint on the root level ("-fasttravel=2"): at 2 s of scene time the player
# goes to the player sample's hint, which marks the hard-currency piece beside the spawn, keeping
# its facing, and takes the piece there; no error is logged.
program_args=("-fasttravel=2")
travel="Game: fast travel to the quest hint at (3.00, 0.50, 0.50)"
taken="Collectibles: hard currency 1 of"
run "$travel|$taken|$mark" 4 SDL_VIDEODRIVER=offscreen
rc=$?
program_args=()
[ "$rc" -eq 0 ] || fail "fast travel: exit code $rc after SIGINT"
grep -q "ERROR" "$out" && fail "fast travel: errors were logged"
[ "$(grep -cF "$travel" "$out")" -eq 1 ] || fail "fast travel: the player did not travel once to the sample's hint"
logged=$(grep -oF -e "$travel" -e "$taken" "$out" | head -2)
[ "$logged" = "$(printf '%s\n%s' "$travel" "$taken")" ] ||
    fail "fast travel: the hard-currency piece was not taken after the travel"
echo "fast travel: passed"
