# Firmlift: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MINGW_CXX := x86_64-w64-mingw32-g++-posix

.PHONY: all build test test-plain test-sanitize windows demo clean bench

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# The whole suite, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the platform-free core cross-compiled for Windows.
test: test-plain test-sanitize windows

test-plain: build
	ctest --preset default -j $(JOBS)

test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize -j $(JOBS)

windows:
	@if command -v $(MINGW_CXX) >/dev/null 2>&1; then \
	  cmake --preset mingw >/dev/null && cmake --build --preset mingw -j $(JOBS) && \
	  echo "Windows core build (mingw-w64): OK"; \
	else \
	  echo "$(MINGW_CXX) not found: Windows core build skipped (apt-get install g++-mingw-w64-x86-64-posix)"; \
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
