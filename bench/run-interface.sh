#!/usr/bin/env bash
# Runs one interface benchmark (or all of them) and prints its figures.
#   bench/run-interface.sh [bench/interface/<name>.ts ...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done
if [ ${#files[@]} -eq 0 ]; then files=("$here"/bench/interface/*.ts); fi
cd "$here/interface"
for f in "${files[@]}"; do
  echo "== $(basename "$f")"
  # The interface config gives the "@/" path alias and JSX that page benches need.
  npx vite-node --config vitest.config.ts "$f"
done
