# SPDX-License-Identifier: MIT
# A thin wrapper over the CMake presets: each build directory is configured once and then
# rebuilt incrementally. What a user runs to get the program (make, run, program, install,
# package) builds in build/, where warnings show but never stop the build; the tests and checks
# (test, check, windows-test) build in trees of their own with warnings as errors.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The sources git knows, or in a copy without git every source under the project's folders.
SOURCES := $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || \
             find pairs console tests bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null)
# The Windows session and its test tools need windows.h: the Windows build checks them, with
# warnings as errors. The Windows console's pure pieces are checked here with the rest.
WINDOWS_ONLY = console/windows/console.cpp console/windows/keys.cpp console/windows/console_lines.cpp \
               console/windows/console_writer.cpp console/windows/output_sink.cpp \
               tests/windows/run_in_console.cpp tests/windows/write_key_records.cpp
TIDY_SOURCES = $(filter-out fuzz/% $(WINDOWS_ONLY),$(filter %.cpp,$(SOURCES)))
FUZZ_SOURCES = $(filter fuzz/%,$(filter %.cpp,$(SOURCES)))

FUZZERS = key_decoder windows_key_decoder line_editor line_reads pair_array
FUZZ_SECONDS ?= 60

.PHONY: all build build-test program run test check asan format format-check layers width-table grapheme-table tidy tidy-tools \
        sources bench bench-build fuzz fuzz-build fuzz-corpus posix-strict portable windows windows-test package-files install \
        uninstall package package-windows dist clean

all: build

build/build.ninja:
	cmake --preset release
build-test/build.ninja:
	cmake --preset test
build-asan/build.ninja:
	cmake --preset asan
build-bench/build.ninja:
	cmake --preset bench
build-posix/build.ninja:
	cmake --preset posix-strict
build-windows/build.ninja:
	cmake --preset windows
build-fuzz/build.ninja:
	cmake --preset fuzz
build-portable/build.ninja:
	cmake --preset portable

build: build/build.ninja
	cmake --build --preset release -j $(JOBS)

# The program alone: no tests, so no GoogleTest needed.
program: build/build.ninja
	cmake --build --preset release -j $(JOBS) --target pairtable

run: program
	./build/pairtable

build-test: build-test/build.ninja
	cmake --build --preset test -j $(JOBS)

test: build-test
	ctest --preset test -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the format, layer
# and lint gates, the strict POSIX compile and the pair tests without vector instructions, then
# each fuzzer for a few seconds.
check: asan format-check layers tidy bench-build posix-strict portable
	$(MAKE) fuzz FUZZ_SECONDS=5

asan: build-asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# A check of no files at all would pass: say so instead.
sources:
	@test -n "$(strip $(SOURCES))" || { echo "no C++ sources found under $(CURDIR)"; exit 1; }

format: sources
	clang-format -i $(SOURCES)

format-check: sources
	clang-format --dry-run --Werror $(SOURCES)

# The character widths, from Debian's unicode-data, laid out as make format-check wants them.
width-table:
	python3 tools/make_width_table.py > text/width_table.h
	clang-format -i text/width_table.h

# Each character's grapheme break property, from the same data, laid out the same way.
grapheme-table:
	python3 tools/make_grapheme_table.py > text/grapheme_table.h
	clang-format -i text/grapheme_table.h

# Every include runs down the layers (console/README.md), with no circle.
layers:
	python3 tools/check_layers.py

tidy-tools:
	@for tool in clang-tidy clang++; do \
	  command -v $$tool >/dev/null || { echo "make tidy needs $$tool (Debian: clang-tidy, clang)"; exit 1; }; \
	done

# The fuzzers are checked against the fuzz build, the only one that compiles them.
tidy: sources tidy-tools build-test/build.ninja build-fuzz/build.ninja
	printf '%s\n' $(TIDY_SOURCES) | xargs -P $(JOBS) -n 4 clang-tidy -p build-test --quiet --extra-arg=-Wno-unknown-warning-option
	printf '%s\n' $(FUZZ_SOURCES) | xargs -P $(JOBS) -n 4 clang-tidy -p build-fuzz --quiet

# The pair storage's tests with its plain code in place of the vector instructions, which every
# other build here takes.
portable: build-portable/build.ninja
	cmake --build --preset portable -j $(JOBS)
	ctest --preset portable -j $(JOBS)

bench-build: build-bench/build.ninja
	cmake --build --preset bench -j $(JOBS)

bench: bench-build
	./build-bench/bench/pair_array_bench
	./build-bench/bench/standard_output_bench

fuzz-build: build-fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# Each fuzzer for FUZZ_SECONDS, from the committed seeds plus what earlier runs found (kept in
# build-fuzz/corpus). A crash leaves its input in build-fuzz/ and fails the target.
fuzz: fuzz-build
	@for name in $(FUZZERS); do \
	  mkdir -p build-fuzz/corpus/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=allocator_may_return_null=1 ./build-fuzz/fuzz/$${name}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -print_final_stats=1 -artifact_prefix=build-fuzz/$$name- build-fuzz/corpus/$$name fuzz/corpus/$$name \
	    2>build-fuzz/$$name.log || { tail -40 build-fuzz/$$name.log; exit 1; }; \
	  grep -E 'stat::number_of_executed_units' build-fuzz/$$name.log; \
	done

# Adds to the committed seeds (fuzz/corpus) each input that earlier runs found (build-fuzz/corpus)
# and that reaches code none of the seeds reaches, so that make check starts from there. Run
# make fuzz FUZZ_SECONDS=300 first; FUZZERS=name takes one fuzzer alone.
fuzz-corpus: fuzz-build
	@for name in $(FUZZERS); do \
	  mkdir -p build-fuzz/corpus/$$name; \
	  ASAN_OPTIONS=allocator_may_return_null=1 ./build-fuzz/fuzz/$${name}_fuzz -merge=1 -use_counters=0 \
	    fuzz/corpus/$$name build-fuzz/corpus/$$name 2>build-fuzz/$$name-merge.log || \
	    { tail -20 build-fuzz/$$name-merge.log; exit 1; }; \
	  echo "$$name: $$(ls fuzz/corpus/$$name | wc -l) seeds"; \
	done

# The POSIX console layer and the pair storage, compiled with POSIX.1-2008 alone (as macOS and the
# BSDs would see them), warnings as errors.
posix-strict: build-posix/build.ninja
	cmake --build --preset posix-strict -j $(JOBS)

# pairtable.exe, cross-built with MinGW-w64 (build-windows/), and its tests under wine.
windows: build-windows/build.ninja
	cmake --build --preset windows -j $(JOBS)

windows-test: windows build-test
	JOBS=$(JOBS) ./tests/run_windows_tests.sh

# What install and the packages hold (the program, its manual, licence and changelog), without
# the tests.
package-files: build/build.ninja
	cmake --build --preset release -j $(JOBS) --target package_files

# Into PREFIX, by default /usr/local (the build's CMAKE_INSTALL_PREFIX).
install: package-files
	cmake --install build --strip $(if $(PREFIX),--prefix $(PREFIX))

# What the last install put in place, as build/install_manifest.txt lists it.
uninstall: build/build.ninja
	cmake --build build --target uninstall

# A Debian package and a .tar.gz in build/, holding what install puts in place, each with its
# SHA-256 beside it, their time stamps SOURCE_DATE_EPOCH or else the commit's time. The .deb needs a maintainer (DEBEMAIL, or git's user.name and user.email):
# without one, this fails and says so.
package: package-files
	cd build && cpack

# pairtable-<version>-win64.zip in build-windows/: the .exe, its licence, README and manual.
package-windows: build-windows/build.ninja
	cmake --build --preset windows -j $(JOBS) --target package_files
	cd build-windows && cpack

# pairtable-<version>.tar.gz and its .sha256 in DIST_DIR (build/): the committed tree, in one
# folder, with the version it names recorded in it.
DIST_DIR ?= build
dist:
	./packaging/source_tarball.sh $(DIST_DIR)

clean:
	rm -rf build build-test build-asan build-bench build-debug build-fuzz build-portable build-posix build-windows
