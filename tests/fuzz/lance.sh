#!/usr/bin/env bash
# lance.sh BUILD SECONDS: runs each fuzz target built in BUILD for SECONDS on a
# fresh copy of its seed corpus (the seeds in the source tree stay as they
# are). A target that crashes leaves its input in BUILD/artefacts/<target>/.
set -uo pipefail

build=$1
secondes=${2:-60}
sources=$(cd "$(dirname "$0")" && pwd)
echecs=()

for nom in tableau champs parametres; do
  programme="$build/tests/fuzz/fuzz_$nom"
  corpus="$build/corpus/$nom"
  artefacts="$build/artefacts/$nom/"
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artefacts"
  cp "$sources/corpus/$nom"/* "$corpus/"
  echo "== fuzz_$nom: $secondes s"
  if ! "$programme" -max_total_time="$secondes" -print_final_stats=1 -max_len=8192 \
      -artifact_prefix="$artefacts" "$corpus" 2>"$build/fuzz_$nom.log"; then
    echecs+=("$nom")
    tail -n 40 "$build/fuzz_$nom.log"
  fi
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' \
    "$build/fuzz_$nom.log" | sed 's/^/   /'
done

if ((${#echecs[@]} > 0)); then
  echo "fuzz: failures in ${echecs[*]} (inputs under $build/artefacts)" >&2
  exit 1
fi
echo "fuzz: no failure"
