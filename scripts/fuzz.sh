#!/usr/bin/env bash
# Fuzz run of the import readers (10^5 generated inputs each; FUZZ_RUNS sets
# another number). Not part of `make test`: it takes minutes.
set -euo pipefail
cd "$(dirname "$0")/../web"
TZ=Europe/Moscow npx vitest run --config vitest.fuzz.config.ts
