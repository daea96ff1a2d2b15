#!/bin/sh
# Runs the program as WebDriver asks and records its exit code, so tests can
# check how it ended. TRELVIK_EXIT_FILE names the file.
"$TRELVIK_BINARY_REAL" "$@"
code=$?
echo "$code" > "$TRELVIK_EXIT_FILE"
exit "$code"
