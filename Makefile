# Firmlift: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The end-to-end runs spend their time waiting on the serial line and on the program's own
# pauses (breaks, time-outs that must expire, a quiet line after each drain), using almost no
# processor: many of them run at once.
E2E_JOBS ?= 16
MINGW_CXX := x86_64-w64-mingw32-g++-posix

.PHONY: all build check test test-plain sanitize-build test-sanitize windows release test-windows demo clean bench \
	dist install uninstall deb replay-sessions

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

# Notes of one make test, printed in its summary at the end: each part that was not run for a
# missing tool, and each test that passed only on a second attempt.
NOTES := $(CURDIR)/build/test-notes.txt

# A missing tool. Where CI runs (CI=true) the target fails; on a developer's machine a notice
# names what was not run, and make test repeats it in its summary.
# $(call missing,TOOL,WHAT IS NOT RUN,HOW TO INSTALL)
missing = if [ "$${CI:-}" = true ]; then \
	    echo "$(1) is missing: $(2) cannot run, and where CI runs it must (install: $(3))" >&2; exit 1; \
	  fi; \
	  echo "NOTICE: $(2) not run: $(1) is missing (install: $(3))"; \
	  if [ -n "$${FIRMLIFT_TEST_NOTES:-}" ]; then echo "not run: $(2) ($(1) is missing)" >> "$$FIRMLIFT_TEST_NOTES"; fi

# The whole suite, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the Windows build (core, unit tests, console program) and its unit tests under wine; then
# the summary of what was not run and what needed a second attempt, whether the parts passed or not.
# Each step is timed, builds apart from test runs, so the summary shows where the time goes.
TEST_STEPS := build test-plain sanitize-build test-sanitize windows test-windows
test:
	@sh .ci/install-tools.sh test
	@mkdir -p build && : > $(NOTES)
	@status=0; for step in $(TEST_STEPS); do \
	  start=$$(date +%s); \
	  FIRMLIFT_TEST_NOTES=$(NOTES) $(MAKE) --no-print-directory $$step || status=$$?; \
	  echo "time: $$step $$(( $$(date +%s) - start )) s" >> $(NOTES); \
	  [ $$status -eq 0 ] || break; \
	done; \
	sh tests/test-summary.sh $(NOTES) $$status; exit $$status

test-plain: build
	ctest --preset default -j $(JOBS) -LE e2e
	ctest --preset default -j $(E2E_JOBS) -L e2e

# The edit-compile-test loop: the plain build and its unit tests, without the end-to-end runs.
check: build
	ctest --preset default -j $(JOBS) -LE e2e

# Records the sessions in tests/replay/sessions anew from the simulated instrument, after a change
# to the engine that is meant to alter what the instrument sees; commit them with the change.
replay-sessions: build
	FIRMLIFT_RERECORD_REPLAYS=1 build/default/firmlift_tests --gtest_filter='ReplaySessionsTest.*'
	@echo "Recorded: tests/replay/sessions/*.log (check them with git diff, then commit them)"

sanitize-build:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

test-sanitize: sanitize-build
	$(SANITIZE_ENV) ctest --preset sanitize -j $(JOBS) -LE e2e
	$(SANITIZE_ENV) ctest --preset sanitize -j $(E2E_JOBS) -L e2e

# Cross-builds the core, its unit tests, the native wizard (build/mingw/firmlift.exe) and the
# console program (build/mingw/firmlift-console.exe) with mingw-w64, each a single .exe with its
# runtime inside, then lays out the release folder build/release/firmlift: both programs, a
# sample setup.ini, README.TXT, a sample image and SHA256SUMS, and packs it as a zip (below).
# Any build error fails the target;
# so does a missing mingw-w64 where CI runs.
windows:
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  cmake --preset mingw >/dev/null && cmake --build --preset mingw -j $(JOBS) && \
	  $(MAKE) --no-print-directory release && \
	  echo "Windows build (mingw-w64): build/mingw/firmlift.exe, firmlift-console.exe, firmlift_tests.exe; release folder build/release/firmlift and $(RELEASE_ZIP)"; \
	else \
	  $(call missing,$(MINGW_CXX),the Windows build and its tests under wine,apt-get install g++-mingw-w64-x86-64-posix); \
	fi

# The release folder of the Windows build: what a field engineer copies to the laptop. The
# sample setup.ini names the sample image (a demonstration image of 300 records, for a trial
# against firmlift-sim); a real release puts its own setup.ini and image in their place.
# README.TXT (what the Read Me button opens) is packaging/windows/README.TXT with the program's
# version and Windows line ends; SHA256SUMS lists every other file's checksum. The folder is
# also packed as build/release/firmlift-VERSION-win64.zip (cmake's own zip writer: no tool
# beyond the build's), checked by tests/release/check-zip.sh.
RELEASE := build/release/firmlift
VERSION := $(shell sed -n 's/^project.Firmlift VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
RELEASE_ZIP := build/release/firmlift-$(VERSION)-win64.zip
release:
	rm -rf $(RELEASE) $(RELEASE_ZIP) && mkdir -p $(RELEASE)
	cp build/mingw/firmlift.exe build/mingw/firmlift-console.exe $(RELEASE)/
	printf '[Setup]\r\nUnit=Keelmark\r\nVersion=16.31\r\nBootVersion=1.12\r\nFile=firmware.hex\r\nDefault Rate=9600\r\nComm Timeout=2000\r\n' > $(RELEASE)/setup.ini
	sh demo/make-image.sh 300 > $(RELEASE)/firmware.hex
	sed 's/@VERSION@/$(VERSION)/; s/$$/\r/' packaging/windows/README.TXT > $(RELEASE)/README.TXT
	cd $(RELEASE) && sha256sum firmlift.exe firmlift-console.exe setup.ini firmware.hex README.TXT > SHA256SUMS
	cd build/release && cmake -E tar cf firmlift-$(VERSION)-win64.zip --format=zip firmlift
	sh tests/release/check-zip.sh $(RELEASE_ZIP) $(VERSION)

# The Windows unit tests under wine, the Win32 serial device against firmlift-sim included, then
# firmlift-console.exe driven by scripts and firmlift.exe driven through its windows (on a
# virtual X server), both against firmlift-sim. Without the Windows build (mingw-w64
# missing, already noted) there is nothing to run; a missing wine fails where CI runs.
test-windows: build windows
	@if ! command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  :; \
	elif ! command -v wine >/dev/null 2>&1; then \
	  $(call missing,wine,the Windows tests under wine,apt-get install wine wine64); \
	else \
	  tests/wine/run.sh; \
	fi

# The demo builds the two programs it runs, not the tests. A cancel (exit status 3) is an
# ordinary end of the demo, which says the program's exit status itself; any other failure
# fails the target.
demo:
	@sh .ci/install-tools.sh build
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target firmlift firmlift-sim
	@sh demo/run.sh build/default; status=$$?; [ $$status -eq 3 ] || exit $$status

# make install: firmlift and firmlift-sim, their manual pages, the bash completion, and under
# share/doc/firmlift the read-me, a sample setup folder and the udev rule offered for modem
# managers. An optimised build of its own without the tests (build/dist). PREFIX (default
# /usr/local) and DESTDIR (a staging root) as usual: make install PREFIX=/usr DESTDIR=/tmp/root.
# make uninstall removes what the last make install put there. make deb makes the Debian
# package build/dist/firmlift_VERSION_ARCH.deb and checks it with lintian where it is there.
PREFIX ?= /usr/local
DIST := build/dist
dist:
	cmake -S . -B $(DIST) -DCMAKE_BUILD_TYPE=Release -DFIRMLIFT_TESTS=OFF >/dev/null
	cmake --build $(DIST) -j $(JOBS) --target firmlift firmlift-sim firmlift_packaging

install: dist
	DESTDIR="$(DESTDIR)" cmake --install $(DIST) --prefix "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" sh packaging/uninstall.sh $(DIST)/install_manifest.txt

deb: dist
	cd $(DIST) && cpack -G DEB
	@if command -v lintian >/dev/null 2>&1; then \
	  lintian --fail-on error $(DIST)/firmlift_*.deb; \
	else \
	  $(call missing,lintian,the package check,apt-get install lintian); \
	fi

# The download's own time per record against the smallest possible client, through firmlift-sim
# on a pseudo-terminal, then whole upgrades of 1, 4 and 32 simulated instruments at once (an
# optimised build of its own; not part of make test; some five minutes).
bench:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFIRMLIFT_TESTS=OFF >/dev/null
	cmake --build build/bench -j $(JOBS) --target firmlift-bench firmlift-sim firmlift
	build/bench/firmlift-bench build/bench/firmlift-sim --firmlift build/bench/firmlift

clean:
	rm -rf build
