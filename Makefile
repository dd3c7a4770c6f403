# Firmlift: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The end-to-end runs spend their time waiting on the serial line and on the program's own
# pauses (a 2 s quiet line after each drain), using almost no processor: all of them run at once.
E2E_JOBS ?= 32
MINGW_CXX := x86_64-w64-mingw32-g++-posix

.PHONY: all build check test test-plain sanitize-build test-sanitize windows test-windows demo clean bench

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

# $(call beside,LOG,WAITING,BUILD): runs the command WAITING in the background, its output going
# to LOG, while BUILD runs at a lower priority; then shows LOG and fails when either failed. The
# end-to-end runs go beside the next build this way: they wait on the line while the compiler
# has the processors, and the lower priority lets them answer the line in time when they wake.
beside = ( $(2) ) > $(1) 2>&1 & waiting=$$!; build_status=0; nice -n 10 $(3) || build_status=$$?; \
	waiting_status=0; wait $$waiting || waiting_status=$$?; cat $(1); \
	[ $$build_status -eq 0 ] && [ $$waiting_status -eq 0 ]

# The whole suite, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the Windows build (core, unit tests, console program) and its unit tests under wine. Each
# build's end-to-end runs go on while the next build compiles.
test: build
	ctest --preset default -j $(JOBS) -LE e2e
	@$(call beside,build/default/e2e.log,ctest --preset default -j $(E2E_JOBS) -L e2e,$(MAKE) --no-print-directory sanitize-build)
	$(SANITIZE_ENV) ctest --preset sanitize -j $(JOBS) -LE e2e
	@$(call beside,build/sanitize/e2e.log,$(SANITIZE_ENV) ctest --preset sanitize -j $(E2E_JOBS) -L e2e,$(MAKE) --no-print-directory windows)
	@$(MAKE) --no-print-directory test-windows

test-plain: build
	ctest --preset default -j $(JOBS) -LE e2e
	ctest --preset default -j $(E2E_JOBS) -L e2e

# The edit-compile-test loop: the plain build and its unit tests, without the end-to-end runs.
check: build
	ctest --preset default -j $(JOBS) -LE e2e

sanitize-build:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

test-sanitize: sanitize-build
	$(SANITIZE_ENV) ctest --preset sanitize -j $(JOBS) -LE e2e
	$(SANITIZE_ENV) ctest --preset sanitize -j $(E2E_JOBS) -L e2e

# Cross-builds the core, its unit tests and the console program (build/mingw/firmlift.exe)
# with mingw-w64, each a single .exe with its runtime inside. Any build error fails the target.
windows:
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  cmake --preset mingw >/dev/null && cmake --build --preset mingw -j $(JOBS) && \
	  echo "Windows build (mingw-w64): build/mingw/firmlift.exe and build/mingw/firmlift_tests.exe"; \
	else \
	  echo "$(MINGW_CXX) not found: Windows build skipped (apt-get install g++-mingw-w64-x86-64-posix)"; \
	fi

# The Windows unit tests under wine, the Win32 serial device against firmlift-sim included, then
# firmlift.exe driven by scripts against firmlift-sim.
test-windows: build windows
	@if command -v wine >/dev/null 2>&1 && [ -f build/mingw/firmlift_tests.exe ]; then \
	  tests/wine/run.sh; \
	else \
	  echo "wine or the Windows build missing: Windows tests skipped (apt-get install wine wine64)"; \
	fi

demo: build
	@sh demo/run.sh build/default

# The download's own time per record against the smallest possible client, through firmlift-sim
# on a pseudo-terminal (an optimised build of its own; not part of make test).
bench:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFIRMLIFT_TESTS=OFF >/dev/null
	cmake --build build/bench -j $(JOBS) --target firmlift-bench firmlift-sim
	build/bench/firmlift-bench build/bench/firmlift-sim

clean:
	rm -rf build
