# A thin wrapper over the CMake presets: each build directory is configured once and then
# rebuilt incrementally.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SOURCES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null)
TIDY_SOURCES = $(filter %.cpp,$(SOURCES))

.PHONY: all build run test check asan format format-check tidy bench install clean

all: build

build/build.ninja:
	cmake --preset release
build-asan/build.ninja:
	cmake --preset asan

build: build/build.ninja
	cmake --build --preset release -j $(JOBS)

run: build
	./build/pairtable

test: build
	ctest --preset release -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the format and
# lint gates.
check: asan format-check tidy

asan: build-asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run --Werror $(SOURCES)

tidy: build/build.ninja
	printf '%s\n' $(TIDY_SOURCES) | xargs -P $(JOBS) -n 4 clang-tidy -p build --quiet --extra-arg=-Wno-unknown-warning-option

bench: build
	./build/bench/pair_array_bench

install: build
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf build build-asan build-debug
