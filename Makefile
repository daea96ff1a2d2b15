# The two commands: `make run` and `make test`. Both install what is missing,
# build the page and the host, then start the program or run every test.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Installing and packaging use a Release build of their own.
RELEASE_BUILD := build-release
PREFIX ?= /usr/local

.PHONY: all setup web host run test bench stress fuzz format clean release install deb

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

# Prettier over the page, its tests and the benches, clang-format over the
# host; `make test` fails on a file that differs.
format: setup
	@scripts/format.sh

# Fuzzing: the host's input readers under libFuzzer, then the page's readers
# over generated inputs.
fuzz: setup
	@scripts/fuzz.sh

# The package's program is the package manager's to replace: `deb` (and the
# release build it makes) sets PACKAGE_MANAGED, and its updater never installs.
PACKAGE_MANAGED := OFF
deb: PACKAGE_MANAGED := ON

# Only what is installed is built: the program, its web extension and icons
# (installing then builds nothing more).
release: web
	@cmake -S host -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DTRELVIK_PACKAGE_MANAGED=$(PACKAGE_MANAGED) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j$(JOBS) --target trelvik app_icon_files -- --no-print-directory \
	  | grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)' || true
	@test -x $(RELEASE_BUILD)/trelvik

# PREFIX/bin/trelvik, its web extension, the desktop entry and the icons;
# DESTDIR (when given) is put before every path.
install: release
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)"

# trelvik_<version>_amd64.deb in the release build's folder.
deb: release
	@cd $(RELEASE_BUILD) && cpack -G DEB >/dev/null
	@ls $(RELEASE_BUILD)/trelvik_*.deb

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) dist
