#!/usr/bin/env bash
# Builds everything and runs the whole suite: the Release tests (unit, hosting, Ardour), the
# plug-in industry's validators on the Release bundle, then the fuzz targets under ASan/UBSan and
# the stress tests under TSan, each in its own clang tree.
#
# The validators (pluginval, the VST3 SDK's validator, lv2lint) are looked for in XERIL_VALIDATORS, or
# else in shared/validators beside the repository; where they are not, the suite says so and
# goes on without them.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

XERIL_WITH_ARDOUR=1 scripts/deps.sh || exit 1

log="$(mktemp -d)"
trap 'rm -rf "$log"' EXIT

passed=0
failed=0
status=0

run_suite() {
    local name="$1" dir="$2"
    echo "=== $name"
    (cd "$root/$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 1200) 2>&1 | tee "$log/$name.txt"
    local rc=${PIPESTATUS[0]}
    local summary
    summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log/$name.txt" | tail -n 1)
    if [ -n "$summary" ]; then
        local total failures
        total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
        failures=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
        passed=$((passed + total - failures))
        failed=$((failed + failures))
    fi
    [ "$rc" -eq 0 ] || status=1
}

# Runs one validator as one test of the suite: it passes when it exits with 0 and its log has the
# closing line it prints after a run without failures. Its log is shown in full only when it
# fails.
run_validator() {
    local name="$1" closing="$2"; shift 2
    echo "=== $name"
    local start=$SECONDS
    timeout -k 10 900 "$@" >"$log/$name.txt" 2>&1
    local rc=$?
    if [ "$rc" -eq 0 ] && grep -qE "$closing" "$log/$name.txt"; then
        grep -E "^(Random seed|Strictness|Starting tests in|Result|SUCCESS)" "$log/$name.txt"
        passed=$((passed + 1))
    else
        cat "$log/$name.txt"
        echo "$name FAILED (exit code $rc)"
        failed=$((failed + 1))
        status=1
    fi
    echo "$name took $((SECONDS - start)) s"
}

run_validators() {
    local validators="${XERIL_VALIDATORS:-$root/../shared/validators}"
    if [ ! -x "$validators/pluginval" ] || [ ! -x "$validators/vst3-validator" ]; then
        echo "=== validators: none at $validators (set XERIL_VALIDATORS to their folder); not run"
        return
    fi
    local bundle="$root/build/XerilControl_artefacts/Release/VST3/XERIL Control.vst3"
    # Each run gets a fresh HOME and nothing else of this shell's environment, as on a user's
    # machine, and never reads or writes the real user's folders.
    mkdir -p "$log/pluginval-home" "$log/vst3-validator-home"
    run_validator pluginval "^SUCCESS$" \
        env -i PATH="$PATH" HOME="$log/pluginval-home" xvfb-run -a "$validators/pluginval" \
            --strictness-level 10 --validate-in-process --validate "$bundle"
    # Again with the tests in a shuffled order and random parameter values (switches sent
    # fractions among them), from a fixed seed so that every run sends the same values; before
    # switches took only off or on, this seed failed twelve state-restoration tests.
    mkdir -p "$log/pluginval-randomised-home"
    run_validator pluginval-randomised "^SUCCESS$" \
        env -i PATH="$PATH" HOME="$log/pluginval-randomised-home" xvfb-run -a "$validators/pluginval" \
            --strictness-level 10 --validate-in-process --randomise --random-seed 1 --validate "$bundle"
    run_validator vst3-validator "Result: [0-9]+ tests passed, 0 tests failed" \
        env -i PATH="$PATH" HOME="$log/vst3-validator-home" "$validators/vst3-validator" -e "$bundle"
}

# LV2's own checker on the built LV2 bundle, as one more test of the suite: it
# passes when lv2lint instantiated the plug-in and reports no failure. It is looked for beside the
# other validators. It checks the bundle against LV2's own bundles (Debian's
# lv2-dev), which it finds on LV2_PATH.
run_lv2lint() {
    local validators="${XERIL_VALIDATORS:-$root/../shared/validators}"
    if [ ! -x "$validators/lv2lint" ]; then
        echo "=== lv2lint: none at $validators (set XERIL_VALIDATORS to its folder); not run"
        return
    fi
    local bundle="$root/build/XerilControl_artefacts/Release/LV2/XERIL Control.lv2"
    mkdir -p "$log/lv2lint-home"
    run_validator lv2lint "\[PASS\][[:space:]]+Instantiation" \
        env -i PATH="$PATH" HOME="$log/lv2lint-home" LV2_PATH=/usr/lib/lv2 "$validators/lv2lint" \
            -S all -I "$bundle/" https://quenthal.example/plugins/xeril-control
}

build_or_fail() {
    if ! "$root/scripts/build.sh" "$@"; then
        echo "Build failed: $*"
        failed=$((failed + 1))
        status=1
        return 1
    fi
}

if build_or_fail build; then
    run_suite release build
    run_validators
    run_lv2lint
fi

clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

if build_or_fail build-asan "${clang[@]}" -DXERIL_SANITIZE=address; then
    run_suite fuzz build-asan
fi

if build_or_fail build-tsan "${clang[@]}" -DXERIL_SANITIZE=thread; then
    run_suite threads build-tsan
fi

echo
echo "total: $passed passed, $failed failed"
exit "$status"
