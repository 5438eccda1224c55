#!/usr/bin/env bash
# Builds everything and runs the whole suite: the Release tests (unit, hosting, Ardour), then
# the fuzz targets under ASan/UBSan and the stress tests under TSan, each in its own clang tree.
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
