# Firmlift: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MINGW_CXX := x86_64-w64-mingw32-g++-posix

.PHONY: all build test test-plain test-sanitize windows test-windows demo clean bench

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# The whole suite, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the Windows build (core, unit tests, console program) and its unit tests under wine.
test: test-plain test-sanitize test-windows

test-plain: build
	ctest --preset default -j $(JOBS)

test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j $(JOBS)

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
# on a pseudo-terminal, then whole upgrades of 1, 4 and 32 simulated instruments at once (an
# optimised build of its own; not part of make test; some five minutes).
bench:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFIRMLIFT_TESTS=OFF >/dev/null
	cmake --build build/bench -j $(JOBS) --target firmlift-bench firmlift-sim firmlift
	build/bench/firmlift-bench build/bench/firmlift-sim --firmlift build/bench/firmlift

clean:
	rm -rf build
