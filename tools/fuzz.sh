#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a given time.
#   tools/fuzz.sh [SECONDS] [TARGET...]     default: 60 seconds each, every target
# Targets: fuzz_gpx fuzz_language fuzz_settings fuzz_transformation fuzz_datetime fuzz_version
#          fuzz_ibpreply
# Corpora grow in build-fuzz/corpus/TARGET (seeded from fuzz/seeds/TARGET and the test
# fixtures); crashes land in
# build-fuzz/crashes/TARGET. Not part of CI's run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_gpx fuzz_language fuzz_settings fuzz_transformation fuzz_datetime
  fuzz_version fuzz_ibpreply)

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVORTELAN_FUZZ=ON -DVORTELAN_TESTS=OFF -DVORTELAN_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "${FUZZ_JOBS:-3}" --target "${targets[@]}"

seed() { # seed TARGET FILES...
  local dir="build-fuzz/corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$dir/"; done
  return 0
}
# Hostile inputs kept for their targets: fuzz/seeds/TARGET/.
for t in "${targets[@]}"; do seed "$t" fuzz/seeds/"$t"/*; done
# The same fixtures seed the fuzz targets' tests (fuzz/CMakeLists.txt).
seed fuzz_gpx tests/track/data/*.gpx tests/ui/data/*.gpx tests/services/data/ruta.gpx data/sample.gpx
seed fuzz_language lang/*.lng tests/ui/data/*.lng tests/ui/data/Custom.ini
seed fuzz_transformation data/GpxDS.dll
seed fuzz_ibpreply tests/services/data/ibp_*.html

status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/crashes/$t"
  echo "== $t: ${seconds} s"
  if ! build-fuzz/fuzz/"$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" 2>"build-fuzz/$t.log"; then
    status=1
    echo "   found a fault; see build-fuzz/$t.log and build-fuzz/crashes/$t/"
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added|^#[0-9]+ +DONE" "build-fuzz/$t.log" | sed 's/^/   /' || true
done
exit $status
