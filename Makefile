# The two commands: `make run` and `make test`. Both install what is missing,
# build the page and the host, then start the program or run every test.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup web host run test bench stress fuzz clean

all: host

setup:
	@scripts/setup.sh

web: setup
	@cd web && npm run --silent build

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
