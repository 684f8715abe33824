# make run   build the address book and start it in the folder where make was typed
# make test  install what the tests need (as root, on a fresh machine), build, run every test
# make fuzz  run every fuzz target for FUZZ_SECONDS seconds each (make fuzz FUZZ_SECONDS=600)
# make windows  cross-build the Windows executables and unit tests into build-windows/
# make bench build, then run the rewrite benchmark (not part of make test)
# make build-types  build everything in every standard build type with GCC and with Clang
#
# build/ is a user's build (warnings on, not as errors); make test builds build-test/ (Release,
# the most optimised, so that a warning only -O3 shows is seen) and build-asan/ with warnings as
# errors.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
ROOT := $(dir $(abspath $(lastword $(MAKEFILE_LIST))))
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 6
WERROR ?= OFF

.PHONY: run build test fuzz deps clean

CONFIGURE := cmake -S $(ROOT) -B $(ROOT)build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADRESAR_TESTS=ON -DADRESAR_BENCH=ON

build: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target adresar

run: build
	@$(ROOT)build/adresar

.PHONY: bench
bench: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target rewrite_bench
	@$(ROOT)build/bench/rewrite_bench

deps:
	@$(ROOT)tools/install-deps

test: deps
	cmake -S $(ROOT) -B $(ROOT)build-test -DCMAKE_BUILD_TYPE=Release -DADRESAR_WERROR=ON \
	  -DADRESAR_SANITIZE=OFF -DADRESAR_TESTS=ON -DADRESAR_BENCH=ON
	cmake --build $(ROOT)build-test -j $(JOBS)
	cmake -S $(ROOT) -B $(ROOT)build-asan -DCMAKE_BUILD_TYPE=Debug -DADRESAR_WERROR=ON \
	  -DADRESAR_SANITIZE=ON -DADRESAR_TESTS=ON -DADRESAR_BENCH=OFF
	cmake --build $(ROOT)build-asan -j $(JOBS)
	@status=0; \
	echo "== tests (Release build)"; \
	ctest --test-dir $(ROOT)build-test --output-on-failure -j $(JOBS) || status=1; \
	echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer build)"; \
	ctest --test-dir $(ROOT)build-asan --output-on-failure -j $(JOBS) || status=1; \
	WERROR=ON LINUX_ADRESAR_EXE=$(ROOT)build-test/adresar $(ROOT)tools/test-windows || status=1; \
	echo "== fuzzing (each target $(FUZZ_TEST_SECONDS) s on its saved corpus)"; \
	ADRESAR_WERROR=ON $(ROOT)tests/fuzz/run-fuzzers $(ROOT)build-fuzz $(FUZZ_TEST_SECONDS) || status=1; \
	exit $$status

.PHONY: build-types
build-types: deps
	@$(ROOT)tools/build-types $(ROOT)build-types

fuzz:
	@$(ROOT)tests/fuzz/run-fuzzers $(ROOT)build-fuzz $(FUZZ_SECONDS) keep

# The cross build with MinGW-w64; installs the cross compiler and Wine first where they are missing.
.PHONY: windows
windows:
	@$(ROOT)tools/install-windows-deps
	@cmake -S $(ROOT) -B $(ROOT)build-windows -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADRESAR_BENCH=OFF \
	  -DADRESAR_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(ROOT)build-windows -j $(JOBS)

clean:
	rm -rf $(ROOT)build $(ROOT)build-test $(ROOT)build-asan $(ROOT)build-windows $(ROOT)build-fuzz \
	  $(ROOT)build-types
