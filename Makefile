# Firmlift: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MINGW_CXX := x86_64-w64-mingw32-g++-posix

.PHONY: all build test test-plain test-sanitize windows release test-windows demo clean bench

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

# Cross-builds the core, its unit tests, the native wizard (build/mingw/firmlift.exe) and the
# console program (build/mingw/firmlift-console.exe) with mingw-w64, each a single .exe with its
# runtime inside, then lays out the release folder build/release/firmlift: both programs, a
# sample setup.ini, README.TXT and a sample image. Any build error fails the target.
windows:
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  cmake --preset mingw >/dev/null && cmake --build --preset mingw -j $(JOBS) && \
	  $(MAKE) --no-print-directory release && \
	  echo "Windows build (mingw-w64): build/mingw/firmlift.exe, firmlift-console.exe, firmlift_tests.exe; release folder build/release/firmlift"; \
	else \
	  echo "$(MINGW_CXX) not found: Windows build skipped (apt-get install g++-mingw-w64-x86-64-posix)"; \
	fi

# The release folder of the Windows build: what a field engineer copies to the laptop. The
# sample setup.ini names the sample image (a demonstration image of 300 records, for a trial
# against firmlift-sim); a real release puts its own setup.ini and image in their place.
RELEASE := build/release/firmlift
release:
	rm -rf $(RELEASE) && mkdir -p $(RELEASE)
	cp build/mingw/firmlift.exe build/mingw/firmlift-console.exe $(RELEASE)/
	printf '[Setup]\r\nUnit=Keelmark\r\nVersion=16.31\r\nBootVersion=1.12\r\nFile=firmware.hex\r\nDefault Rate=9600\r\nComm Timeout=2000\r\n' > $(RELEASE)/setup.ini
	sh demo/make-image.sh 300 > $(RELEASE)/firmware.hex
	printf 'Keelmark firmware 16.31: sample image of 300 records, for a trial run.\r\nfirmlift.exe is the wizard; firmlift-console.exe the same wizard in a console window.\r\n' > $(RELEASE)/README.TXT

# The Windows unit tests under wine, the Win32 serial device against firmlift-sim included, then
# firmlift-console.exe driven by scripts and firmlift.exe driven through its windows (on a
# virtual X server), both against firmlift-sim.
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
