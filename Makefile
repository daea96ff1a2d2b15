# The two commands: `make run` and `make test`. Both install what is missing,
# build the page and the host, then start the program or run every test.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup web host run test bench stress fuzz clean

all: host

setup:
	@scripts/setup.sh

# Vite rewrites every file of dist/, which re-embeds the page, so the page is
# built only when a file under web/ (by content and name, not time: a checkout
# that leaves the files as they were needs no build) or dist/ itself differs
# from what the last build recorded.
web: setup
	@cd web && stamp=node_modules/.trelvik-page && \
	  inputs=$$(find . \( -path ./node_modules -o -path ./test-results \) -prune -o -type f -print0 \
	    | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum) && \
	  built() { find ../dist -type f -printf '%P %s %T@\n' 2>/dev/null | LC_ALL=C sort | sha256sum; } && \
	  if [ -f ../dist/index.html ] && [ "$$inputs $$(built)" = "$$(cat $$stamp 2>/dev/null)" ]; then exit 0; fi && \
	  rm -f $$stamp && npm run --silent build && echo "$$inputs $$(built)" >$$stamp

host: web
	@cmake -S host -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory | grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)' || true
	@test -x $(BUILD)/trelvik

run: host
	@scripts/run.sh

test: host
	@scripts/test.sh

bench: host
	@scripts/bench.sh

# Durability: crash and hostile-input runs of the real binary.
stress: host
	@scripts/stress.sh

# Fuzzing: the host's input readers under libFuzzer, then the page's readers
# over generated inputs.
fuzz: setup
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD) dist
