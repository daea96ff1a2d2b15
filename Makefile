# The two commands: `make run` and `make test`. Both install what is missing,
# build the page and the host, then start the program or run every test.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Installing and packaging use a Release build of their own.
RELEASE_BUILD := build-release
PREFIX ?= /usr/local
# The build's own sources compile with -Werror in the developers' build
# (`make host`) and in `make test`; `make install` and `make deb`, the users'
# paths, leave it off (as does a plain cmake configure), so another
# compiler's new warnings don't stop an install.
CMAKE_FLAGS := -DTRELVIK_WERROR=ON
RELEASE_WERROR := -DTRELVIK_WERROR=OFF
test: RELEASE_WERROR := -DTRELVIK_WERROR=ON
# What is installed and shipped is built with the distribution's hardening
# flags: fortified libc calls, the stack protector, relocations read-only and
# bound at load (bindnow comes with hardening=+all). The build type keeps its
# own optimisation and debug information, so -O2 and -g are left out.
dpkg_flags = $(filter-out -g -O2,$(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1)))
HARDENING_CMAKE_FLAGS = \
  "-DCMAKE_C_FLAGS=$(call dpkg_flags,CPPFLAGS) $(call dpkg_flags,CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(call dpkg_flags,CPPFLAGS) $(call dpkg_flags,CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(call dpkg_flags,LDFLAGS)" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$(call dpkg_flags,LDFLAGS)" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$(call dpkg_flags,LDFLAGS)"
# What the Release configure gets besides those; the package's build (and so
# `make test`, which checks the package) adds DEB_CMAKE_FLAGS after them, so
# an option set in both takes the package's value there. A -D stays in the
# folder's cache until given again, so give each option in both.
# The package's program is the package manager's to replace: its updater
# tells of a new version and never installs.
RELEASE_CMAKE_FLAGS := -DTRELVIK_PACKAGE_MANAGED=OFF
DEB_CMAKE_FLAGS := -DTRELVIK_PACKAGE_MANAGED=ON

# bash with pipefail: a build piped through the filter below fails when the
# build does, instead of leaving the previous binary to be tested and shipped.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
# cmake --build without its progress lines (warnings and errors stay).
quiet_build = cmake --build $(1) -j$(JOBS) $(2) -- --no-print-directory \
  | { grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)' || true; }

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
	@cmake -S host -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@$(call quiet_build,$(BUILD))
	@test -x $(BUILD)/trelvik

run: host
	@scripts/run.sh

# The Release build too: the package check installs and packs what ships.
test: host release
	@RELEASE_BUILD=$(RELEASE_BUILD) scripts/test.sh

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

# Only what is installed is built: the program, its web extension and icons
# (installing then builds nothing more).
release: web
	@cmake -S host -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON $(RELEASE_WERROR) $(HARDENING_CMAKE_FLAGS) $(RELEASE_CMAKE_FLAGS) >/dev/null
	@$(call quiet_build,$(RELEASE_BUILD),--target trelvik app_icon_files package_files)
	@test -x $(RELEASE_BUILD)/trelvik

# PREFIX/bin/trelvik, its web extension, the desktop entry and the icons;
# DESTDIR (when given) is put before every path.
install: release
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)"

# trelvik_<version>_amd64.deb in the release build's folder.
deb test: RELEASE_CMAKE_FLAGS += $(DEB_CMAKE_FLAGS)
deb: release
	@cd $(RELEASE_BUILD) && cpack -G DEB >/dev/null
	@ls $(RELEASE_BUILD)/trelvik_*.deb

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) dist
