# make run   build the address book and start it in the folder where make was typed
# make test  install what the tests need (as root, on a fresh machine), build, run every test
# make fuzz  run every fuzz target for FUZZ_SECONDS seconds each (make fuzz FUZZ_SECONDS=600)
# make windows  cross-build the Windows executables and unit tests into build-windows/
# make bench build, then run the rewrite benchmark (not part of make test)
# make bench-tool  adresar-tool against abook: export, import, mutt query; a plot
#            and its sync against vdirsyncer's (sync_bench.py, a plot of its own)
# make build-types  build everything in every standard build type with GCC and with Clang
# make install [PREFIX=/usr/local] [DESTDIR=...]  build and install both programs, the helper
#            module (library, header, CMake and pkg-config files) and the manual pages
# make deb   build a Debian package with CPack, in build-deb/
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
PREFIX ?= /usr/local
VERSION := $(shell grep -m 1 -o 'adresar VERSION [0-9.]*' $(ROOT)CMakeLists.txt | cut -d ' ' -f 3)

.PHONY: run build test fuzz deps clean

CONFIGURE := cmake -S $(ROOT) -B $(ROOT)build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADRESAR_TESTS=ON -DADRESAR_BENCH=ON

build: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target adresar

run: build
	@$(ROOT)build/adresar

# adresar-tool beside abook on books of 1,000 to 32,766 entries: figures and a plot in
# bench/results (not part of make test).
.PHONY: bench-tool
bench-tool: deps
	@cmake -S $(ROOT) -B $(ROOT)build-bench -DCMAKE_BUILD_TYPE=Release -DADRESAR_TESTS=OFF \
	  -DADRESAR_BENCH=OFF >/dev/null
	@cmake --build $(ROOT)build-bench -j $(JOBS) --target adresar-tool
	@python3 $(ROOT)bench/tool_bench.py --tool $(ROOT)build-bench/adresar-tool --out $(ROOT)bench/results
	@python3 $(ROOT)bench/sync_bench.py --tool $(ROOT)build-bench/adresar-tool --out $(ROOT)bench/results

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
	echo "== install into a temporary prefix, the example built against it, the Debian package"; \
	{ $(MAKE) --no-print-directory deb JOBS=$(JOBS) && \
	  BUILD_DIR=$(ROOT)build-test python3 $(ROOT)tests/e2e/test_install.py; } || status=1; \
	echo "== fuzzing (each target $(FUZZ_TEST_SECONDS) s on its saved corpus)"; \
	ADRESAR_WERROR=ON $(ROOT)tests/fuzz/run-fuzzers $(ROOT)build-fuzz $(FUZZ_TEST_SECONDS) || status=1; \
	exit $$status

.PHONY: install
install: deps
	@cmake -S $(ROOT) -B $(ROOT)build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADRESAR_TESTS=ON \
	  -DADRESAR_BENCH=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(ROOT)build -j $(JOBS) --target adresar adresar-tool helpers_module manuals
	@DESTDIR=$(DESTDIR) cmake --install $(ROOT)build

# The package is built as Debian builds its own: no build type of CMake's, the compiler and
# linker flags of dpkg-buildflags (hardening among them), files under /usr.
.PHONY: deb
deb: deps
	@cmake -S $(ROOT) -B $(ROOT)build-deb -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DADRESAR_TESTS=OFF -DADRESAR_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
	    $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
	  >/dev/null
	@cmake --build $(ROOT)build-deb -j $(JOBS)
	@cd $(ROOT)build-deb && cpack -G DEB >/dev/null
	@ls $(ROOT)build-deb/*.deb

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
	@rm -rf $(ROOT)build-windows/zip && mkdir -p $(ROOT)build-windows/zip/adresar-$(VERSION)
	@cp $(ROOT)build-windows/adresar.exe $(ROOT)build-windows/adresar-tool.exe $(ROOT)README.md \
	  $(ROOT)LICENSE $(ROOT)build-windows/zip/adresar-$(VERSION)/
	@cd $(ROOT)build-windows/zip && cmake -E tar cf ../adresar-$(VERSION)-windows.zip --format=zip \
	  adresar-$(VERSION)
	@echo "build-windows/adresar-$(VERSION)-windows.zip"

clean:
	rm -rf $(ROOT)build $(ROOT)build-test $(ROOT)build-asan $(ROOT)build-windows $(ROOT)build-fuzz \
	  $(ROOT)build-types $(ROOT)build-deb $(ROOT)build-bench
