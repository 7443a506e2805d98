#!/usr/bin/env bash
# Installs the Debian packages that are missing, configures and builds Vortelan in build/.
#   tools/setup.sh run [TRACK]   builds and starts Vortelan (the sample track when none given)
#   tools/setup.sh test          builds and runs every test
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(qt6-base-dev qt6-webengine-dev qt6-charts-dev qt6-svg-dev qt6-tools-dev libxkbcommon-dev
  libgl-dev fontconfig fonts-dejavu-core xvfb xauth gpsbabel sqlite3 libsqlite3-dev
  libpugixml-dev libcurl4-openssl-dev libsodium-dev libgtest-dev libgmock-dev
  libcpp-httplib-dev cmake ninja-build g++ pkg-config python3 libxcb1-dev libjs-leaflet xdotool
  poppler-utils qt6-translations-l10n dbus at-spi2-core)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# CI (CI=true) takes every compiler warning in our code for an error.
werror=()
[ "${CI:-}" = true ] && werror=(-DVORTELAN_WERROR=ON)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}"
cmake --build build

# The core and its tests once more, and each fuzz target on its seeds, built with
# AddressSanitizer and UBSan in build-sanitize/; a report of either fails the test that met it.
sanitized=(platform_core_tests platform_tests track_tests lang_tests services_tests
  fuzz_gpx fuzz_language fuzz_settings fuzz_transformation fuzz_datetime fuzz_version
  fuzz_ibpreply)
build_sanitized() {
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELAN_SANITIZE=ON \
    -DVORTELAN_BENCH=OFF "${werror[@]}"
  cmake --build build-sanitize --target "${sanitized[@]}"
}
sanitized_tests() {
  local pattern
  pattern="^($(IFS='|'; echo "${sanitized[*]}"))\$"
  (cd build-sanitize &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --output-on-failure --timeout 900 -j "$(nproc)" -R "$pattern")
}

case "${1:-test}" in
  test)
    export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The sanitized build runs while the tests of the main build, which mostly wait on X servers
    # and browser pages, take the processor first; its output follows theirs.
    mkdir -p build-sanitize
    (renice -n 19 -p "$BASHPID" >/dev/null && build_sanitized) >build-sanitize/build.log 2>&1 &
    sanitized_build=$!
    main_tests=0
    (cd build && ctest --output-on-failure --timeout 900 -j "$(nproc)") || main_tests=$?
    sanitized_built=0
    wait "$sanitized_build" || sanitized_built=$?
    cat build-sanitize/build.log
    [ "$main_tests" -eq 0 ] || exit "$main_tests"
    [ "$sanitized_built" -eq 0 ] || exit "$sanitized_built"
    sanitized_tests
    ;;
  run)
    shift || true
    track="${1:-build/bin/sample.gpx}"
    [ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
    exec build/bin/Vortelan "$track"
    ;;
  *)
    echo "usage: $0 run [TRACK] | test" >&2
    exit 2
    ;;
esac
